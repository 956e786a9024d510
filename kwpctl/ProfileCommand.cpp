#include "kwpctl/Commands.h"

#include "kwpctl/KwpctlTexts.h"

#include "gateway/LogonRecord.h"
#include "gateway/ServerProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
// Shows what a server profile says, or writes one: how administrators check a profile, how the
// demo makes its own and how the Windows installer writes the site's.
int profile(CommandContext &context) {
    const QStringList names = context.options.positionalArguments();
    if (names.size() != 1)
        return context.failUsage(KwpctlTexts::profileUsage());
    const QString name = names.first();
    const GatewaySettings &settings = context.session.server().settings();
    if (context.options.isSet(QStringLiteral("write"))) {
        ServerProfile target;
        target.kind = context.options.isSet(QStringLiteral("msm")) ? ServerProfile::Kind::Msm
                                                                   : ServerProfile::Kind::Cache;
        target.host = context.options.value(QStringLiteral("host"));
        target.port = context.options.value(QStringLiteral("port"));
        if (context.options.isSet(QStringLiteral("namespace")))
            target.nameSpace = context.options.value(QStringLiteral("namespace"));
        target.tls = context.options.isSet(QStringLiteral("tls"));
        if (target.host.isEmpty() || target.port.isEmpty())
            return context.failUsage(KwpctlTexts::profileWriteUsage());
        // Nothing is written from values that would put the file elsewhere or add lines.
        QString problem = profileNameProblem(name);
        if (problem.isEmpty())
            problem = profileTargetProblem(target);
        if (!problem.isEmpty())
            return context.failUsage(problem);
        // What is shown below is the profile the program finds, which tells an administrator
        // when the folder is not one the program searches or another file comes first.
        const QString path = context.options.isSet(QStringLiteral("dir"))
                                 ? QDir(context.options.value(QStringLiteral("dir")))
                                       .absoluteFilePath(name + QStringLiteral(".mco"))
                                 : profilePath(settings, name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (const Result<void> written = writeServerProfile(QDir::toNativeSeparators(path), target);
            !written)
            return context.fail(written.failure().text);
    }
    LogonRecord logon;
    const Result<ServerProfile> server = ReadServerProfile(logon, settings, name);
    if (!server)
        return context.fail(server.failure().text);
    // The namespace the connection opens: an MSM profile's is MSMNAMESPACE.
    QTextStream(stdout) << KwpctlTexts::profileShown(findProfile(settings, name),
                                                     serverKindText(server->kind),
                                                     server->nameSpace, logon.ConnectionString)
                        << '\n';
    return Success;
}
} // namespace

Command profileCommand() {
    return {QStringLiteral("profile"),
            KwpctlTexts::profileSynopsis(),
            KwpctlTexts::profileSummary(),
            {{QStringLiteral("write"), KwpctlTexts::writeHelp()},
             {QStringLiteral("host"), KwpctlTexts::hostHelp(), QStringLiteral("RECHNER")},
             {QStringLiteral("port"), KwpctlTexts::portHelp(), QStringLiteral("PORT")},
             {QStringLiteral("msm"), KwpctlTexts::msmHelp()},
             {QStringLiteral("namespace"), KwpctlTexts::namespaceHelp(), QStringLiteral("NS")},
             {QStringLiteral("tls"), KwpctlTexts::tlsHelp()},
             {QStringLiteral("dir"), KwpctlTexts::dirHelp(), QStringLiteral("ORDNER")}},
            profile};
}
