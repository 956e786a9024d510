/*
 * Sets up a session logged on as the demo user to a running ERP server fixture, with profiles in a
 * temporary directory and the demo query loaded, and offers probes of what the server received and
 * stored. The constructor stops at the first failed step and leaves its text in error_; the
 * destructor logs the session out. One probe asks through the session's own connection, the other
 * two read the fixture directly.
 */
#include "tests/export/ConnectedServer.h"

#include "core/QueryFile.h"

ConnectedServer::ConnectedServer()
    : session(messages) {
    qunsetenv("windir");
    qunsetenv("KWP_PROFILE_DIR");
    // The profile written below lands in this directory, so writeProfile has to come before LogOn.
    session.server().settings().profileDirectory = profiles_.path();
    fixture_ = std::make_unique<ErpServerFixture>();
    if (!fixture_->isRunning()) {
        error_ = fixture_->error();
        return;
    }
    if (!fixture_->writeProfile(profiles_.path(), QStringLiteral("test"),
                                ErpServerFixture::ProfileKind::Cache)) {
        error_ = QStringLiteral("cannot write the profile");
        return;
    }
    // The demo user, as the program logs on: the import works in the user's context.
    const LogonResult logon =
        session.server().LogOn(ErpServerFixture::demoUser(QStringLiteral("test")));
    if (!logon) {
        error_ = QStringLiteral("log-on failed: ") + logon.failure().text + logon.failure().details;
        return;
    }
    const QueryFileText query =
        readQueryFile(ErpServerFixture::sourceDir() + QStringLiteral("/demo/kwp1.sql"));
    if (!query.ok)
        error_ = query.error;
    // Runs even when reading failed, with whatever text the read returned; error_ already carries
    // the failure.
    session.setSqltext(query.text);
}

ConnectedServer::~ConnectedServer() {
    session.server().ServerLogout();
}

// %BRKWP("n") belongs to the serving process of the session's connection, so it is read through
// that connection; a failed call gives an empty text and so 0.
int ConnectedServer::receivedOnChannel() {
    return session.server()
        .ServerExecute(QStringLiteral("S P0=$G(%BRKWP(\"n\")) W:$F($ZV,\"MSM\") P0"))
        .valueOr(QString())
        .toInt();
}

// Counts the subscripts under ^KWPIMP(b), where b is the value held in ^KWPIMP itself, read
// straight through the fixture.
int ConnectedServer::storedInLastBatch() {
    return fixture_
        ->evaluate("N n,b S P0=0,b=$G(^KWPIMP),n=0 F  S n=$O(^KWPIMP(b,n)) Q:n=\"\"  S P0=P0+1")
        .toInt();
}

QByteArray ConnectedServer::openingOfLastBatch() {
    return fixture_->global("^KWPIMP(" + QByteArray::number(fixture_->lastBatch()) + ")");
}
