/*
 * Reads the log-on values from the start-up command line, scrambles stored passwords, and checks
 * company, branch and password before anything goes to the server. logonValueProblem checks the
 * numbers first, then the password's length, then its character set, and reports only the first
 * problem found.
 */
#include "gateway/Logon.h"

#include "gateway/GatewayTexts.h"

#include "gateway/GetPiece.h"
#include "gateway/ServerCharset.h"

LogonValues logonValuesFromCommandLine(const QString &argumentText) {
    const QChar blank(u' ');
    LogonValues values;
    values.company = GetPiece(argumentText, blank, 1);
    values.branch = GetPiece(argumentText, blank, 2);
    values.passedFiscalYear = GetPiece(argumentText, blank, 3);
    values.password = GetPiece(argumentText, blank, 4);
    values.profile = GetPiece(argumentText, blank, 5);
    return values;
}

QString ScramblePassword(const QString &text) {
    static const std::optional<ServerCharset> ansi =
        ServerCharset::byName(QStringLiteral("windows-1252"));
    constexpr char key = char(0x81);
    QString result;
    result.reserve(text.size());
    QByteArray byte;
    for (const QChar c : text) {
        byte.resize(0);
        // A character the code page cannot encode is kept as it is.
        if (!ansi->encode(QStringView(&c, 1), byte, nullptr)) {
            result += c;
            continue;
        }
        // One byte per character, since the code page is single-byte. For example, 'A' (0x41)
        // becomes 0xC1, which decodes as 'Á'; scrambling that again gives 0x41 back.
        byte[0] = char(byte[0] ^ key);
        result += ansi->decode(byte);
    }
    return result;
}

namespace {
// Empty text is not a number, and only ASCII digits count, so signs, blanks or "1e3" fail.
bool plainNumber(const QString &text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString numberProblem(const QString &company, const QString &branch) {
    const auto problem = [](const QString &field, const QString &value) {
        if (!plainNumber(value))
            return GatewayTexts::notANumber(field, value);
        // Leading zeros don't count toward the limit. "0000000000000000000001" has 22 digits but
        // passes as "1".
        if (logonNumber(value).size() > maxLogonDigits)
            return GatewayTexts::numberTooLong(field, value, maxLogonDigits);
        return QString();
    };
    // The branch is checked only when the company passes.
    const QString first = problem(GatewayTexts::companyField(), company);
    return first.isEmpty() ? problem(GatewayTexts::branchField(), branch) : first;
}
} // namespace

QString logonValueProblem(const LogonValues &values, const QString &charset) {
    const QString numbers = numberProblem(values.company, values.branch);
    if (!numbers.isEmpty())
        return numbers;
    // size() counts UTF-16 units, not encoded bytes.
    if (values.password.size() > maxPasswordLength)
        return GatewayTexts::passwordTooLong(values.password.size(), maxPasswordLength);
    const std::optional<ServerCharset> serverCharset = ServerCharset::byName(charset);
    QByteArray encoded;
    // An unknown charset name skips the encoding check.
    if (serverCharset && !serverCharset->encode(values.password, encoded, nullptr))
        return GatewayTexts::passwordCharacter(charset);
    return QString();
}

QString logonNumber(const QString &digits) {
    qsizetype first = 0;
    // The last digit is always kept: "000" gives "0", "007" gives "7", and empty text stays empty.
    while (first + 1 < digits.size() && digits[first] == u'0')
        ++first;
    return digits.mid(first);
}
