#include "kwpctl/Commands.h"

#include "kwpctl/KwpctlTexts.h"

#include <QTextStream>

namespace {
// Logs on as the other commands do, runs one line over the profile's connection and prints its
// answer as UTF-8.
int exec(CommandContext &context) {
    const QStringList lines = context.options.positionalArguments();
    if (!context.options.isSet(QStringLiteral("profile")) || lines.size() != 1)
        return context.failUsage(KwpctlTexts::execUsage());
    if (!context.logOn())
        return Failed;
    const ServerAnswer answer = context.session.server().ServerExecute(lines.first());
    context.session.server().ServerLogout();
    if (!answer.ok())
        return RefusedByServer;
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << *answer << '\n';
    return Success;
}
} // namespace

Command execCommand() {
    return {QStringLiteral("exec"),
            KwpctlTexts::execSynopsis(),
            KwpctlTexts::execSummary(),
            {CommonOptions::profile(), CommonOptions::company(), CommonOptions::branch()},
            exec};
}
