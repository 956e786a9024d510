/*
 * Runs the wage-type assignment from the command line in one of four modes: --dump, --restore,
 * --unassigned, or none of them for the listing. The options are checked first. The database, or
 * the payroll with its client keys, is then opened as the mode needs. A --restore backup is read
 * and checked against the database's wage types, and only then does the log-on happen. Each mode
 * collects its whole output in one string and writes it to standard output in one step at its end.
 */
#include "kwpctl/Commands.h"

#include "kwpctl/KwpctlTexts.h"

#include "core/ListGridModel.h"
#include "wagetypes/AssignmentFile.h"
#include "wagetypes/PeriodWageTypes.h"
#include "wagetypes/WageTypeSheet.h"

#include <QFile>
#include <QTextStream>

namespace {
// Reads the backup of --restore into the sheet, as the whole new assignment; false when the
// file cannot be read, is not whole or names keys that are no wage type (the user was told).
bool readBackup(CommandContext &context, WageTypeSheet &sheet) {
    // The file is read in full and parsed before the wage types are loaded, so a missing or
    // malformed backup fails before any wage type is read.
    QFile file(context.options.value(QStringLiteral("restore")));
    if (!file.open(QIODevice::ReadOnly)) {
        context.fail(KwpctlTexts::backupUnreadable(file.fileName(), file.errorString()));
        return false;
    }
    const AssignmentFile::Parsed backup = AssignmentFile::parse(QString::fromUtf8(file.readAll()));
    if (!backup.ok) {
        context.fail(backup.failure.text + KwpctlTexts::nothingWritten());
        return false;
    }
    // The wage types must be loaded before keys can be looked up; a negative row from rowOfKey
    // marks a key the sheet does not hold.
    if (!sheet.loadWageTypes(context.session.adocon().database(), context.messages))
        return false;
    // Unknown keys are gathered and reported together, and no entry's value is set unless every
    // key is known.
    QStringList unknown;
    for (const AssignmentFile::Entry &entry : backup.entries)
        if (sheet.rowOfKey(entry.key) < 0)
            unknown.append(entry.key);
    if (!unknown.isEmpty()) {
        context.fail(KwpctlTexts::backupUnknownWageTypes(unknown.join(QStringLiteral(", "))));
        return false;
    }
    // Entries are applied in file order, so a key listed twice has its row set twice.
    for (const AssignmentFile::Entry &entry : backup.entries)
        sheet.setValue(sheet.rowOfKey(entry.key), entry.value);
    return true;
}

// The wage-type assignment without a window: lists it as the window shows it, backs it up
// (--dump), writes a backup back (--restore), or names the wage types of a period that have no
// category (--unassigned, exit code 1 when there are any). Output only when the whole run
// succeeded.
int wageTypes(CommandContext &context) {
    const QCommandLineParser &options = context.options;
    Session &session = context.session;
    // For example, --dump with --restore gives modes 2 and is refused; no mode at all means the
    // listing.
    const int modes = int(options.isSet(QStringLiteral("dump"))) +
                      int(options.isSet(QStringLiteral("restore"))) +
                      int(options.isSet(QStringLiteral("unassigned")));
    // Only --dump reads the assignment from the server alone; restore, unassigned and the listing
    // all need --db.
    const bool needsDatabase = !options.isSet(QStringLiteral("dump"));
    if (modes > 1 || !options.positionalArguments().isEmpty() ||
        (needsDatabase && !options.isSet(QStringLiteral("db"))) ||
        (options.isSet(QStringLiteral("clients")) && !options.isSet(QStringLiteral("unassigned"))))
        return context.failUsage(KwpctlTexts::optionsDoNotFit());
    QString keys;
    // --unassigned needs the payroll and the client keys for its period query; the other modes
    // that need the database open only that, and --dump opens nothing before the log-on.
    if (options.isSet(QStringLiteral("unassigned"))) {
        if (!context.openPayroll() || !context.clientKeys(keys))
            return Failed;
    } else if (needsDatabase && !context.openDatabase()) {
        return Failed;
    }
    ListGridModel lalist;
    WageTypeSheet sheet(lalist);
    // The backup is read and checked before the log-on, so a bad file ends the run without
    // contacting the server.
    if (options.isSet(QStringLiteral("restore")) && !readBackup(context, sheet))
        return Failed;
    // The log-on sets the server's % that the assignment's read lines split at.
    if (!context.logOn())
        return Failed;
    const QString query = session.sqltext();
    QString out;

    UserMessages &messages = context.messages;
    ErpServer &server = session.server();

    if (options.isSet(QStringLiteral("dump"))) {
        const Result<WageTypeSheet::StoredNodes> stored = WageTypeSheet::listStored(server);
        if (!stored)
            return context.fail(KwpctlTexts::assignmentUnreadable() + stored.failure().text);
        QList<AssignmentFile::Entry> entries;
        for (const AssignmentLines::Node &node : stored->nodes)
            if (node.hasValue)
                entries.append({node.key, node.value});
        out = AssignmentFile::text(entries);
    } else if (options.isSet(QStringLiteral("restore"))) {
        // Restore saves the values readBackup put into the sheet and produces no lines, so the
        // string written below is empty.
        if (!sheet.save(server, messages))
            return Failed;
    } else {
        // Any key the load could not read would leave the listing or the unassigned check
        // incomplete, so the run stops instead.
        if (!sheet.load(session.adocon().database(), server, messages))
            return Failed;
        if (!sheet.unreadKeys().isEmpty())
            return context.fail(KwpctlTexts::assignmentIncomplete());
        if (options.isSet(QStringLiteral("unassigned"))) {
            const PeriodWageTypes occurring =
                readPeriodWageTypes(session.adocon().database(), query, context.period(), keys);
            if (!occurring.ok)
                return context.fail(occurring.message, occurring.details);
            // Each missing key becomes a line of the form key;text, the text taken from column 2
            // of that key's row in the grid model.
            const QStringList missing = unassignedKeys(sheet, occurring.keys);
            for (const QString &key : missing)
                out += key + QLatin1Char(';') + lalist.cellText(sheet.rowOfKey(key), 2) +
                       QLatin1Char('\n');
            // This mode writes and returns here, so its lines appear even when the exit code
            // reports missing categories; with none the output is empty and the result is Success.
            QTextStream stream(stdout);
            stream.setEncoding(QStringConverter::Utf8);
            stream << out;
            return missing.isEmpty() ? Success : RefusedByServer;
        }
        // The listing has one line per sheet row, in row order.
        for (int row = 0; row < sheet.rows(); ++row)
            out += sheet.listingLine(row) + QLatin1Char('\n');
    }
    QTextStream stream(stdout);
    stream.setEncoding(QStringConverter::Utf8);
    stream << out;
    return Success;
}
} // namespace

// --period and --clients only matter for --unassigned; wageTypes refuses --clients with any other
// mode.
Command wageTypesCommand() {
    return {QStringLiteral("wagetypes"),
            KwpctlTexts::wageTypesSynopsis(),
            KwpctlTexts::wageTypesSummary(),
            {CommonOptions::db(),
             {QStringLiteral("dump"), KwpctlTexts::dumpHelp()},
             {QStringLiteral("restore"), KwpctlTexts::restoreHelp(), QStringLiteral("DATEI")},
             {QStringLiteral("unassigned"), KwpctlTexts::unassignedHelp()},
             CommonOptions::period(),
             CommonOptions::clients(),
             CommonOptions::profile(),
             CommonOptions::company(),
             CommonOptions::branch()},
            wageTypes};
}
