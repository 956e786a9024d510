/*
 * Drives a wage-type save against a scripted connection whose answers come from an in-memory map,
 * and fails it at each of its lines in turn. AssignmentStore reads each line the sheet sends,
 * reads or changes its map, and returns the text a server would. The test loads the sheet over one
 * connection and edits three rows. It then saves over a second connection that is told to fail at
 * a chosen line, and checks the message and the map. Finally it saves again over a third
 * connection. The data rows fix where each line of the save sits: the two writes first, then the
 * listing, then the removal.
 */
#include "core/ListGridModel.h"
#include "gateway/ErpServer.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/StandInConnection.h"
#include "tests/wagetypes/WageTypeFixture.h"
#include "wagetypes/WageTypeSheet.h"
#include "wagetypes/WageTypeTexts.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using Fault = StandInConnection::Fault;
using Assignment = QMap<QString, QString>;
// Lets QTest keep Fault values in a data column and QFETCH them back.
Q_DECLARE_METATYPE(Fault)

namespace {
// ^PERSP(1,20) in memory: answers the lines of AssignmentLines for plain keys (no subnodes,
// no value of ^PERSP(1,20) itself).
struct AssignmentStore {
    // Maps each node key to its stored value, both unquoted; QMap keeps keys sorted, so the
    // listing comes out in key order.
    Assignment nodes;

    // Picks the kind of line by how it starts; a line of no known kind logs a warning and answers
    // ?, which the caller receives like any other answer.
    QString answer(const QString &line) {
        // Captures the quoted key of a ^PERSP(1,20,...) node, where a doubled quote stands for one
        // quote; only string keys match.
        static const QRegularExpression node(
            QStringLiteral("\\^PERSP\\(1,20,\"((?:[^\"]|\"\")*)\"\\)"));
        // Captures the quoted right-hand side of a set, with the same doubled quotes.
        static const QRegularExpression value(QStringLiteral("=\"((?:[^\"]|\"\")*)\"$"));
        const auto unquote = [](QString text) {
            return text.replace(QStringLiteral("\"\""), "\"");
        };
        // Any line that starts this way is answered with 1.
        if (line.startsWith(QStringLiteral("S P0=$G(%)")))
            return QStringLiteral("1");
        if (line.startsWith(QStringLiteral("S P0=$P($G(^PERSP"))) {
            const QString key = unquote(node.match(line).captured(1));
            // A line that asks for piece 2 gets the part after the first backquote, and any other
            // line gets the part before it: with 100 stored as 1`, piece 1 gives 1 and piece 2
            // gives an empty string.
            const int field = line.contains(QLatin1String(",%,2)")) ? 1 : 0;
            return nodes.value(key).section(QLatin1Char('`'), field, field);
        }
        if (line.startsWith(QStringLiteral("S ^PERSP"))) {
            nodes[unquote(node.match(line).captured(1))] = unquote(value.match(line).captured(1));
            return QString();
        }
        // Removes every node named in the line, so one kill may drop several keys.
        if (line.startsWith(QStringLiteral("K "))) {
            for (auto it = node.globalMatch(line); it.hasNext();)
                nodes.remove(unquote(it.next().captured(1)));
            return QString();
        }
        if (line.startsWith(QStringLiteral("N k,v S P0=\"\",k=\"\""))) {
            // The listing is 0. followed, for each node, by key length, value length and 1:, then
            // the key and the value; {100: 4`} gives 0.3,2,1:1004`.
            QString listing = QStringLiteral("0.");
            for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
                listing += QStringLiteral("%1,%2,1:").arg(it.key().size()).arg(it.value().size()) +
                           it.key() + it.value();
            return listing;
        }
        qWarning("the store does not know the line %s", qPrintable(line));
        return QStringLiteral("?");
    }
};
} // namespace

// Saving the wage-type assignment, interrupted at each of its lines on a stand-in connection:
// every new node is written before an old one is removed, so each wage type keeps its old or
// its new assignment, and a second save completes what the first began.
class WageTypeSaveTest : public QObject {
    Q_OBJECT
private slots:
    void interruptedSave_data();
    void interruptedSave();
};

void WageTypeSaveTest::interruptedSave_data() {
    QTest::addColumn<Fault>("failure");
    QTest::addColumn<int>("at"); // the save's line
    QTest::addColumn<QString>("told");
    QTest::addColumn<Assignment>("left");
    // Old: 100, 101, 102 and 999 (no wage type); new: 100 and 101, 102 cleared.
    const Assignment old{{"100", "1`"}, {"101", "2`"}, {"102", "3`"}, {"999", "9`"}};
    // Both new nodes are written and nothing is removed yet: 102 keeps 3` and 999 keeps 9` until
    // the cleanup.
    const Assignment written{{"100", "4`"}, {"101", "5`"}, {"102", "3`"}, {"999", "9`"}};
    const QString first = WageTypeTexts::writeFailed(QStringLiteral("100"), 0);
    const QString second = WageTypeTexts::writeFailed(QStringLiteral("101"), 1);
    const QString cleanup = WageTypeTexts::cleanupFailed();
    // Only the write of 100 went through.
    Assignment firstWritten = old;
    firstWritten[QStringLiteral("100")] = QStringLiteral("4`");
    QTest::newRow("line 1 fails") << Fault::FailedLine << 1 << first << old;
    QTest::newRow("line 2 fails (the server refuses 101)")
        << Fault::FailedLine << 2 << second << firstWritten;
    QTest::newRow("connection lost before line 2") << Fault::Dropped << 2 << second << firstWritten;
    // The server ran the write of 101 but its answer never came back, so the save reports 101
    // while the store already holds 5`.
    QTest::newRow("answer of line 2 lost") << Fault::LostAnswer << 2 << second << written;
    // Once both writes are in, a failure in the listing or in the removal reports the cleanup and
    // leaves every new value in place.
    QTest::newRow("listing fails") << Fault::FailedLine << 3 << cleanup << written;
    QTest::newRow("removal fails") << Fault::FailedLine << 4 << cleanup << written;
    QTest::newRow("connection lost before the removal")
        << Fault::Dropped << 4 << cleanup << written;
}

void WageTypeSaveTest::interruptedSave() {
    QFETCH(Fault, failure);
    QFETCH(int, at);
    QFETCH(QString, told);
    QFETCH(Assignment, left);
    AssignmentStore store;
    store.nodes = {{"100", "1`"}, {"101", "2`"}, {"102", "3`"}, {"999", "9`"}};
    RecordedMessages messages;
    ErpServer gateway(messages);
    // Each call hands the gateway a new scripted connection backed by the same store, so the map
    // outlives every connection. The returned reference lets the test set faults and read the
    // lines sent after ownership has moved to the gateway.
    const auto connect = [&]() -> StandInConnection & {
        auto connection = std::make_unique<StandInConnection>();
        connection->script = [&store](const QString &line) { return store.answer(line); };
        StandInConnection &made = *connection;
        LogonRecord logon;
        logon.connection = std::move(connection);
        logon.Connected = true;
        gateway.adopt(std::move(logon));
        return made;
    };
    const LohnartFile file({{"100", "Gehalt"}, {"101", "Lohn"}, {"102", "Prämie"}});
    ListGridModel lalist;
    WageTypeSheet sheet(lalist);
    connect();
    QVERIFY(sheet.load(file.database(), gateway, messages));
    sheet.setValue(0, QStringLiteral("4`"));
    sheet.setValue(1, QStringLiteral("5`"));
    // Row 2 loses both its count and its amount; the final check shows that 102 is removed rather
    // than written.
    sheet.setValue(2, QStringLiteral("`"));

    // A fresh connection for the save, set to fail at line at.
    StandInConnection &server = connect();
    server.failAt(at, failure);
    // The save reports failure, and its last message names what failed.
    QVERIFY(!sheet.save(gateway, messages));
    QCOMPARE(messages.messages.last().text, told);
    QCOMPARE(store.nodes, left);
    // Nothing is removed before every new node was written; nothing follows the failed line.
    QCOMPARE(server.lines.size(), at);
    for (int n = 0; n < server.lines.size(); ++n)
        QCOMPARE(server.lines[n].startsWith(QStringLiteral("S ^PERSP")), n < 2);

    // The rows keep the edits; once the server takes them, the save completes.
    connect();
    QVERIFY(sheet.save(gateway, messages));
    QCOMPARE(store.nodes, Assignment({{"100", "4`"}, {"101", "5`"}}));
}

QTEST_GUILESS_MAIN(WageTypeSaveTest)
#include "tst_wagetypesave.moc"
