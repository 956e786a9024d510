#pragma once

#include "export/ExportReport.h"
#include "export/ExportTotals.h"
#include "export/JournalFile.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

class Session;

// The journal of export runs: one file per run that proves, weeks later, what was carried
// into the ERP server, by whom, and whether it matches the payroll system's own totals.
//
// A file is semicolon-separated text (UTF-8 with a byte order mark, so that a spreadsheet
// takes its umlauts), one record per line whose first field names its section:
//   Kopf;<field>;<value>            written and flushed before the first record is sent
//   Summen;Mandant;L.Art.;Zeilen;Anz.;Betrag   the totals' column headings
//   Summe;<client>;<wage type>;<lines>;<Anz.>;<Betrag>   per client and wage type
//   Gesamt;;;<lines>;<Anz.>;<Betrag>
//   Ende;<field>;<value>            written and flushed when the run is over
// Totals cover the lines the server took, in exact decimals and the regional number format.
// A journal without "Ende" lines belongs to a run that began and never ended (the program
// died). The fields are described in the README. Files are named
// "<yyyy-MM-dd_HH-mm-ss-zzz>_P<period>_F<company>.csv" (zzz: milliseconds, so that the names
// sort as the runs began) and never overwritten.
class ExportJournal : public ExportReport {
public:
    // Journals go to the session's journal directory, or defaultDirectory(). The head is
    // taken from the session when a run begins, so a new log-on between runs shows.
    explicit ExportJournal(const Session &session);
    ~ExportJournal() override;

    // "KORVEX/kwp-import/journal" in the user's data location (~/.local/share on Linux).
    static QString defaultDirectory();
    static QString directoryOf(const Session &session);

    // The file of the current or last run; empty before the first.
    QString path() const { return path_; }
    // Why writing the end failed (disk full, say), a German sentence; empty when it did not.
    QString writeError() const { return writeError_; }
    // The start of the current or last run as the head gives it ("2024-03-15 14:30:12"), and
    // the workstation it names.
    QString begunText() const { return begun_; }
    QString workstation() const { return workstation_; }

    // The clock; tests pin it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    Result<void> begin(const ExportSelection &selection, const QString &query) override;
    void lineTaken(const ReportRow &row) override;
    void lineUncertain(const ReportRow &row) override;
    void end(const ExportEnd &end) override;

private:
    // Creates the run's file in the journal folder, never over another one.
    Result<void> openFile(const ExportSelection &selection, const QDateTime &begun);
    void writeHead(const ExportSelection &selection, const QString &query, const QDateTime &begun);
    void write(const QStringList &fields);
    bool flush();

    const Session &session_;
    QFile file_;
    QString path_;
    QByteArray buffer_;
    ExportTotals totals_;
    QString uncertainLine_;
    QString begun_;
    QString workstation_;
    QString writeError_;
};

// German names of the outcomes as the journal writes them.
QString outcomeText(ExportOutcome outcome);
