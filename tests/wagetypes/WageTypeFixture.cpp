/*
 * Test helpers for the wage-type code. LohnartFile writes a throwaway SQLite Lohnart table and
 * reopens it read-only. LinesRewritten wraps an ErpServer's connection so that, while it lives,
 * each line passes through a rewrite function. seedAssignment() and storedAssignment() write and
 * list ^PERSP(1,20) through an ErpServerFixture.
 */
#include "tests/wagetypes/WageTypeFixture.h"

#include "gateway/ErpServer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// The connection name is a fresh UUID, so several files can be open at once without clashing.
LohnartFile::LohnartFile(const Rows &rows, bool textKeys)
    : connection_(QUuid::createUuid().toString()) {
    {
        // The inner block ends this writable handle and its query before the same connection name
        // is reopened read-only below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path());
        QSqlQuery query(db);
        if (!db.open() ||
            !query.exec(
                QStringLiteral("create table Lohnart (LA_ID %1 primary key, Name "
                               "varchar(60), Gruppe integer)")
                    .arg(textKeys ? QStringLiteral("varchar(2000)") : QStringLiteral("integer")))) {
            error_ = db.lastError().text() + query.lastError().text();
            return;
        }
        // Gruppe is 7 in every row.
        query.prepare(QStringLiteral("insert into Lohnart values (?, ?, 7)"));
        for (const auto &[key, name] : rows) {
            query.addBindValue(textKeys ? QVariant(key) : QVariant(key.toLongLong()));
            query.addBindValue(name);
            // A failed insert does not stop the loop; error_ keeps the text of the last failure.
            if (!query.exec())
                error_ = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // The same connection is reopened on the same file, now refusing writes.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        error_ = db.lastError().text();
}

LohnartFile::~LohnartFile() {
    // database(name, false) fetches the handle without opening it, so closing and removing the
    // name works whether or not the open succeeded.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase LohnartFile::database() const {
    return QSqlDatabase::database(connection_, false);
}

bool setPercent(ErpServer &server) {
    return server.ServerExecute(QStringLiteral("S %=\"`\"")).ok();
}

namespace {
// The connection in force, its lines rewritten first.
class RewritingConnection : public ErpConnection {
public:
    RewritingConnection(std::unique_ptr<ErpConnection> wrapped,
                        std::function<QString(const QString &)> rewrite)
        : inner(std::move(wrapped))
        , rewrite_(std::move(rewrite)) {}

    // Only run() lines are rewritten; logOn(), close() and isOpen() pass straight through.
    ServerAnswer run(const QString &line) override { return inner->run(rewrite_(line)); }
    ServerAnswer logOn(const QString &company, const QString &branch,
                       const QString &password) override {
        return inner->logOn(company, branch, password);
    }
    void close() override { inner->close(); }
    bool isOpen() const override { return inner->isOpen(); }

    // Public so that LinesRewritten can take the wrapped connection back.
    std::unique_ptr<ErpConnection> inner;

private:
    std::function<QString(const QString &)> rewrite_;
};
} // namespace

LinesRewritten::LinesRewritten(ErpServer &server, std::function<QString(const QString &)> rewrite)
    : server_(server) {
    // The server gives up its log-on record. The record's connection is swapped for the wrapper,
    // and then the record is handed back.
    LogonRecord logon = server.release();
    logon.connection =
        std::make_unique<RewritingConnection>(std::move(logon.connection), std::move(rewrite));
    server.adopt(std::move(logon));
}

LinesRewritten::~LinesRewritten() {
    LogonRecord logon = server_.release();
    // The cast relies on the server's connection still being the wrapper the constructor
    // installed. The original connection goes back with the rest of the record.
    logon.connection = std::move(static_cast<RewritingConnection &>(*logon.connection).inner);
    server_.adopt(std::move(logon));
}

bool seedAssignment(ErpServerFixture &server, const QList<QPair<QByteArray, QByteArray>> &nodes) {
    // The whole subtree is removed first, so no node from an earlier test survives. The first
    // failing M line ends the seeding with false.
    if (!server.killGlobal("^PERSP(1,20)"))
        return false;
    for (const auto &[subscripts, value] : nodes) {
        const QByteArray reference =
            subscripts.isEmpty() ? QByteArray("^PERSP(1,20)") : "^PERSP(1,20," + subscripts + ")";
        if (!server.setGlobal(reference, value))
            return false;
    }
    return true;
}

QByteArray storedAssignment(ErpServerFixture &server) {
    // P0 starts with top=value| when ^PERSP(1,20) has data ($D#2). The code then walks $Q from
    // that node and stops at the end or once the first two subscripts are no longer 1 and 20. For
    // example, a node ^PERSP(1,20,100) holding `12 adds ^PERSP(1,20,100)=`12|.
    return server.evaluate(
        "N r S P0=$S($D(^PERSP(1,20))#2:\"top=\"_^PERSP(1,20)_\"|\",1:\"\"),r=\"^PERSP(1,20)\" "
        "F  S r=$Q(@r) Q:r=\"\"  Q:$QS(r,1)'=1!($QS(r,2)'=20)  S P0=P0_r_\"=\"_@r_\"|\"");
}
