// GetPiece on the server's answers: the first byte picks the field, the second the delimiter.
#include "gateway/GetPiece.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const int n = int(int8_t(data[0]));
    const QChar delimiter = QLatin1Char(char(data[1]));
    const QString text = QString::fromLatin1(FuzzInput::bytes(data + 2, size - 2));
    const QString piece = GetPiece(text, delimiter, n, QStringLiteral("-"));
    // A field is a part of the text between delimiters, or the fallback.
    if (piece != QStringLiteral("-") && (!text.contains(piece) || piece.contains(delimiter)))
        std::abort();
    return 0;
}
