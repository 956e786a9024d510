#include "kwpctl/Commands.h"

#include "kwpctl/KwpctlTexts.h"

#include <QTextStream>

namespace {
// Checks a log-on as the program makes it and prints user id, user name and the server's
// fiscal year, one per line.
int logon(CommandContext &context) {
    const Result<QString> fiscalYear = context.logOn();
    if (!fiscalYear)
        return Failed;
    const LogonRecord &logon = context.session.server().logon();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << logon.UserId << '\n' << logon.UserName << '\n' << *fiscalYear << '\n';
    context.session.server().ServerLogout();
    return Success;
}
} // namespace

Command logonCommand() {
    return {QStringLiteral("logon"),
            KwpctlTexts::logonSynopsis(),
            KwpctlTexts::logonSummary(),
            {CommonOptions::profile(), CommonOptions::company(), CommonOptions::branch()},
            logon};
}
