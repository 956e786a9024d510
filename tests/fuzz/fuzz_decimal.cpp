// The exact decimals read from the payroll database's text and summed into the journal's
// control totals. Input: two numbers separated by a newline, then a rounding position.
#include "core/Decimal.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = FuzzInput::bytes(data, size);
    const QList<QByteArray> parts = input.split('\n');
    const Decimal a = Decimal::fromText(QLatin1StringView(parts.value(0)));
    const Decimal b = Decimal::fromText(QUtf8StringView(parts.value(1)));
    if (!a.isValid())
        return 0;
    Decimal::DigitBuffer buffer;
    a.digits(buffer);
    // A sum is exact, whichever operand comes first.
    const Decimal sum = a + b;
    if (sum.isValid() && (sum != b + a))
        std::abort();
    const int decimals = parts.size() > 2 ? parts[2].toInt() % 200 : 2;
    const Decimal rounded = a.rounded(decimals);
    if (rounded.isValid())
        rounded.digits(buffer);
    (void)(a <=> b);
    return 0;
}
