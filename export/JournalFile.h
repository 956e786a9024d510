#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// One line of control totals as texts: per client and wage type, or the grand total (client
// and wage type empty).
struct TotalsRow {
    QString client, wageType, lines, count, amount;
    bool operator==(const TotalsRow &) const = default;
};

// One export run as its journal file (written by ExportJournal) tells it: the head, the
// control totals and the end, every value exactly as the file holds it.
struct JournalRun {
    enum class State {
        Ended,      // head, totals and end, down to the line "Ende;Ende;..."
        Unended,    // the head alone: the run began and never ended, or runs still
        Cut,        // the file stops inside the totals or the end, or in the middle of a line
        Unreadable, // no journal: not a file, too large, another format, not UTF-8
    };
    using Fields = QList<QPair<QString, QString>>;

    QString path;
    State state = State::Unreadable;
    QString problem; // why the state is not Ended, a German phrase; empty when it is
    Fields head;     // the "Kopf" lines in their order
    QList<TotalsRow> totals;
    std::optional<TotalsRow> grandTotal;
    Fields end; // the "Ende" lines in their order

    QString headValue(const QString &field) const;
    QString endValue(const QString &field) const;
    QString fileName() const;
    // Who started the run: the user id and name of its head.
    QString user() const;
    // The outcome as the journal writes it ("abgeschlossen", "abgelehnt", ...), or what the
    // state says: "begonnen, nicht beendet", "unvollständig: …", "nicht gelesen: …".
    QString outcome() const;
    // The records the server took for certain, with " +N ungewiss" when some are in doubt.
    QString recordsTaken() const;
    bool completed() const;
    // Whether the server may hold line records of this run: it completed, it stopped after
    // line records were taken or with records in doubt, or its journal never got its end.
    bool mayHaveLeftRecords() const;
};

// Reads one journal; whatever is wrong with the file is told by the state, never hidden.
JournalRun readJournal(const QString &path);

// The journals of the folder (files named as ExportJournal names them), newest first; at most
// count of them, all when count is negative.
QList<JournalRun> journalsIn(const QString &directory, int count = -1);

// The journals of the folder whose names carry the period and the company.
QList<JournalRun> journalsOf(const QString &directory, const QString &period,
                             const QString &company);

// A time as the journal writes it ("2024-03-15 14:30:12") as a clerk reads it:
// "15.03.2024 14:30"; any other text as it is.
QString shownJournalTime(const QString &time);

// A piece of a journal's file name for a text (period, company): letters and digits only.
QString journalNamePart(const QString &text);

// One record of a journal as a line of its file (without the line end): the fields separated
// by ";", a field quoted where it holds ";", a quote, a line break or blanks at its ends.
QByteArray journalLine(const QStringList &fields);

// The records of a journal file, each split into its fields (quoted fields may hold line
// breaks and semicolons). Reads only a regular file of at most 16 MiB; otherwise no records,
// and *error (when given) says why in German.
QList<QStringList> readJournalRecords(const QString &path);
