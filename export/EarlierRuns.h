#pragma once

#include "export/ExportReport.h"

#include <QList>
#include <QString>
#include <QStringList>

class ErpServer;
struct LogonRecord;

// What a new run would repeat: the server, company and branch it goes to, the period and the
// clients.
struct RunKey {
    QString server;
    QString nameSpace;
    QString company;
    QString branch;
    QString period;
    QStringList clients; // the marked clients: the key list without its closing "1000"
};

RunKey runKey(const LogonRecord &logon, const ExportSelection &selection);

// The clients of a client key list ("3, 999, 1000": 3 and 999; "1000" alone: 1000).
QStringList selectedClients(const QString &clientKeyList);

// An earlier run of the same period, server, company and branch for one of the clients that
// may have left records on the server: one that completed, one that stopped after line
// records were taken or with records in doubt, or one whose journal never got its end.
struct EarlierRun {
    QString begun; // "2024-03-15 14:30:12", the local time of the workstation that ran it
    QString user;  // user id and name
    QString workstation;
    QString clients; // as the run sent them
    QString outcome; // as the journal writes it ("abgeschlossen", "abgebrochen", ...)
    bool completed = false;
    QString recordsTaken; // records the server took for certain, the opening record included
    QString uncertain;    // the journal's "Ungewiss": "Zeile 121", "Zeile 120 bis 300"
    QString journal;      // the journal's path; empty for a note of the server's record
};

// The earlier runs in the journals of the folder (a shared folder holds other workstations'
// too), newest first.
QList<EarlierRun> earlierRunsInJournals(const QString &directory, const RunKey &key);

// The line service's record of completed runs (gateway/mumps/PROTOCOL.md, "D+", "D?"): a run
// completed from one workstation is seen from every other that exports to the same server.
class ServerRunRecord {
public:
    explicit ServerRunRecord(ErpServer &server);

    // Whether the connection's line service keeps the record.
    bool available() const;
    // The completed runs noted for the key's period and any of its clients under the log-on's
    // company and branch, newest first; none where the service keeps no record. A failure when
    // the service could not be asked.
    Result<QList<EarlierRun>> ask(const RunKey &key);
    // Notes a completed run; for the journal "ja", or "nein: " and why.
    QString note(const RunKey &key, qint64 recordsTaken, const QString &begun,
                 const QString &workstation, const QString &userName);

private:
    ErpServer &server_;
};

// The runs of both lists, each once (a run noted on the server and in a journal is the same
// when workstation and start agree; the journal tells more), newest first.
QList<EarlierRun> mergeEarlierRuns(QList<EarlierRun> journals, const QList<EarlierRun> &server);

// What the user is told about the earlier runs, German: which runs, who, when, how many records,
// what is in doubt.
QString describeEarlierRuns(const RunKey &key, const QList<EarlierRun> &runs);
// The runs in one line for the journal's head ("Wiederholung").
QString earlierRunsNote(const QList<EarlierRun> &runs);
