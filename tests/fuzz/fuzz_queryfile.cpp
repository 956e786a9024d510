// The query file kwp1.sql that a site puts beside the program, and the substitution of period
// and client list into it.
#include "core/QueryFile.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput::application();
    const QueryFileText query =
        readQueryFile(FuzzInput::file(QStringLiteral("kwp1.sql"), FuzzInput::bytes(data, size)));
    if (!query.ok)
        std::abort(); // the file is there and readable
    // Every line ends with CR LF.
    if (!query.text.isEmpty() && !query.text.endsWith(QLatin1String("\r\n")))
        std::abort();
    substituteQuery(query.text, QStringLiteral("202512"), QStringLiteral("3,999"));
    return 0;
}
