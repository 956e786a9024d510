/*
 * Tests GetPiece and the reading of server profiles into a LogonRecord, all without a server: key
 * and marker parsing, where profiles and the TLS CA file are looked for, writing a profile and
 * reading it back, and the INI's server settings. initTestCase points the shared GatewaySettings
 * at a temporary folder and clears windir and KWP_PROFILE_DIR, so writeProfile and each read
 * through m_settings find profiles only there. Most tests pair a _data table with a slot that
 * fetches its columns. The one m_record is reused by every read, so a test sees what earlier reads
 * left in it unless it resets the fields itself. Tests that set environment variables unset them
 * right after the read, before any check can end the test early.
 */
#include "gateway/GatewaySettings.h"
#include "gateway/GetPiece.h"
#include "gateway/LogonRecord.h"
#include "gateway/ServerProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// GetPiece and the reading of server profiles; no server needed.
class TestServerProfile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void getPiece_data();
    void getPiece();
    void readProfile_data();
    void readProfile();
    void missingProfileFails();
    void msmConnectionStringStays();
    void windirWins();
    void searchOrder_data();
    void searchOrder();
    void siteCaFile_data();
    void siteCaFile();
    void profileKeys_data();
    void profileKeys();
    void writtenProfileReadsBack();
    void iniSettings_data();
    void iniSettings();

private:
    // Writes a profile of this name into the file that profilePath gives under m_settings, so a
    // later ReadServerProfile with the same name finds it.
    void writeProfile(const QString &name, const QByteArray &content);
    // Temporary folder that holds the profiles and the INI of the tests that use m_settings;
    // QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Profile folders set in initTestCase and shared by every test that does not build its own
    // GatewaySettings.
    GatewaySettings m_settings;
    // One record reused by every read; ReadServerProfile fills its fields, and
    // msmConnectionStringStays relies on a field surviving from one read to the next.
    LogonRecord m_record;
};

void TestServerProfile::initTestCase() {
    // A failing check in initTestCase stops the whole test case, so no test runs without its
    // folder.
    QVERIFY(m_dir.isValid());
    // Either variable set on the test machine would add a folder that is searched before m_dir,
    // and profiles found there would change the results.
    qunsetenv("windir");
    qunsetenv("KWP_PROFILE_DIR");
    m_settings.profileDirectory = m_dir.path();
    // The "machine" subfolder is never created here, so in the tests that use m_settings only
    // m_dir itself can hold a profile.
    m_settings.machineProfileDirectory = m_dir.filePath(QStringLiteral("machine"));
}

void TestServerProfile::writeProfile(const QString &name, const QByteArray &content) {
    QFile file(profilePath(m_settings, name));
    // Truncate matters because rows reuse one name: a shorter profile must not keep the tail of
    // the previous row's longer one.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Each row splits text at the delimiter's first character and asks for piece n, counted from 1;
// fallback comes back when that piece is empty or does not exist.
void TestServerProfile::getPiece_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");

    // "a`b``d" splits into "a", "b", "" and "d": piece 1 is "a", piece 3 is empty and so gives the
    // fallback, piece 4 runs to the end of the text, and piece 5 does not exist.
    QTest::newRow("first of four") << "a`b``d"
                                   << "`" << 1 << "X"
                                   << "a";
    QTest::newRow("empty third gives default") << "a`b``d"
                                               << "`" << 3 << "X"
                                               << "X";
    QTest::newRow("fourth runs to end") << "a`b``d"
                                        << "`" << 4 << "X"
                                        << "d";
    QTest::newRow("beyond last gives default") << "a`b``d"
                                               << "`" << 5 << "X"
                                               << "X";
    // Text without the delimiter is a single piece: piece 1 is the whole text and piece 2 gives
    // the fallback.
    QTest::newRow("no delimiter: whole text") << "KORVEX"
                                              << "`" << 1 << ""
                                              << "KORVEX";
    QTest::newRow("no delimiter: second empty") << "KORVEX"
                                                << "`" << 2 << "d"
                                                << "d";
    // Numbers below 1 name no piece, so zero and negative numbers give the fallback.
    QTest::newRow("zero gives default") << "a`b"
                                        << "`" << 0 << "d"
                                        << "d";
    QTest::newRow("negative gives default") << "a`b"
                                            << "`" << -3 << ""
                                            << "";
    QTest::newRow("empty text") << ""
                                << "=" << 1 << "d"
                                << "d";
    // Only the text between the first and the second "=" is piece 2, so "PORTCACHE=19=72" yields
    // "19"; the readProfile row "second equals sign" expects the same port.
    QTest::newRow("value ends at second equals") << "PORTCACHE=19=72"
                                                 << "=" << 2 << ""
                                                 << "19";
    // A trailing delimiter makes an empty third piece, and a leading one an empty first piece;
    // both give the fallback.
    QTest::newRow("trailing delimiter") << "a`b`"
                                        << "`" << 3 << "d"
                                        << "d";
    QTest::newRow("leading delimiter") << "`b"
                                       << "`" << 1 << "d"
                                       << "d";
    // Every single space separates, so "1  2003 pw" splits into "1", "", "2003" and "pw", and
    // piece 3 is "2003".
    QTest::newRow("space delimiter, double space") << "1  2003 pw"
                                                   << " " << 3 << ""
                                                   << "2003";
    // The split works on QString characters, so letters outside ASCII come back unchanged in their
    // piece.
    QTest::newRow("umlauts kept") << "Jürgen`Größe"
                                  << "`" << 2 << ""
                                  << "Größe";
}

void TestServerProfile::getPiece() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, n);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    // Only the delimiter's first character is passed; every row gives exactly one character.
    QCOMPARE(GetPiece(text, delimiter.at(0), n, fallback), expected);
}

// kind is serverKindText of the expected kind; nameSpace and connection are what the record must
// hold afterwards; a non-empty missing column means the read must fail.
void TestServerProfile::readProfile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("missing"); // the key a refused profile lacks

    // A profile without the [CACHE] marker is read as MSM; the namespace falls back to KORVEX and
    // the connection string stays as readProfile cleared it.
    QTest::newRow("MSM host alone: defaults") << QByteArray("MSMHOST=h\n") << "msm"
                                              << "KORVEX"
                                              << ""
                                              << "";
    // Spaces around the key, around the value and inside them are dropped, so "  NAME SPACE = KOR
    // VEX " reads as NAMESPACE=KORVEX; with no PORTCACHE the Caché connection string takes port
    // 1972, giving CN_IPTCP:erp[1972].
    QTest::newRow("spaces everywhere")
        << QByteArray("[CACHE]\n  NAME SPACE = KOR VEX \nSERVERCACHE=erp\n") << "cache"
        << "KORVEX"
        << "CN_IPTCP:erp[1972]"
        << "";
    // The marker counts wherever it stands, and a CR before the line feed does not become part of
    // a value or of the marker.
    QTest::newRow("marker after keys, CRLF")
        << QByteArray("SERVERCACHE=10.0.0.5\r\nPORTCACHE=1973\r\nNAMESPACE=TEST\r\n[CACHE]\r\n")
        << "cache"
        << "TEST"
        << "CN_IPTCP:10.0.0.5[1973]"
        << "";
    // Keys and the marker must be upper case: "[cache]" and "namespace=X" are ignored, so the
    // profile is MSM with the default namespace.
    QTest::newRow("lower-case key and marker ignored")
        << QByteArray("[cache]\nnamespace=X\nMSMHOST=h\n") << "msm"
        << "KORVEX"
        << ""
        << "";
    // A key given twice takes the value of its later line.
    QTest::newRow("later line wins")
        << QByteArray("[CACHE]\nSERVERCACHE=a\nSERVERCACHE=b\n") << "cache"
        << "KORVEX"
        << "CN_IPTCP:b[1972]"
        << "";
    QTest::newRow("second equals sign")
        << QByteArray("[CACHE]\nSERVERCACHE=h\nPORTCACHE=19=72\n") << "cache"
        << "KORVEX"
        << "CN_IPTCP:h[19]"
        << "";
    // An empty PORTCACHE stays empty in the connection string; the default 1972 only applies when
    // the key is absent.
    QTest::newRow("empty port value")
        << QByteArray("[CACHE]\nSERVERCACHE=h\nPORTCACHE=\n") << "cache"
        << "KORVEX"
        << "CN_IPTCP:h[]"
        << "";
    // The UTF-8 byte-order mark in front of the first line does not hide the marker on that line.
    QTest::newRow("UTF-8 byte-order mark before the marker")
        << QByteArray("\xEF\xBB\xBF[CACHE]\r\nSERVERCACHE=h\r\n") << "cache"
        << "KORVEX"
        << "CN_IPTCP:h[1972]"
        << "";
    // These bytes are not valid UTF-8, so the namespace is decoded as Windows-1252, which is what
    // the expected text shows; the next row's bytes are valid UTF-8 and are decoded as such.
    QTest::newRow("Windows-1252 namespace")
        << QByteArray("MSMHOST=h\nNAMESPACE=\x84K\x96W\x93\n") << "msm"
        << "\u201EK\u2013W\u201C"
        << ""
        << "";
    QTest::newRow("UTF-8 namespace") << QByteArray("MSMHOST=h\nNAMESPACE=K\xC3\x96W\n") << "msm"
                                     << "K\u00D6W"
                                     << ""
                                     << "";
    // A tab is not stripped, so "[CACHE]\t" is not the marker and the profile is read as MSM.
    QTest::newRow("tab stays, so no marker") << QByteArray("[CACHE]\t\nMSMHOST=h\n") << "msm"
                                             << "KORVEX"
                                             << ""
                                             << "";
    // Without the host of its kind a profile names no server: never a guessed one.
    QTest::newRow("empty file") << QByteArray() << ""
                                << ""
                                << ""
                                << "MSMHOST";
    // Bytes that form no key give the same refusal as an empty file, naming MSMHOST.
    QTest::newRow("garbage") << QByteArray("\x00\x01\xFF\xFEzz\n\x7F") << ""
                             << ""
                             << ""
                             << "MSMHOST";
    // The later, empty MSMHOST overrides the first one, so the profile has no host and is refused
    // even though MSMPORT is set.
    QTest::newRow("MSM host empty") << QByteArray("MSMHOST=h\nMSMHOST=\nMSMPORT=1\n") << ""
                                    << ""
                                    << ""
                                    << "MSMHOST";
    // A Caché profile needs SERVERCACHE; its refusal names that key, not MSMHOST.
    QTest::newRow("Caché without host") << QByteArray("[CACHE]\nPORTCACHE=1973\n") << ""
                                        << ""
                                        << ""
                                        << "SERVERCACHE";
}

void TestServerProfile::readProfile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QString, nameSpace);
    QFETCH(QString, connection);
    QFETCH(QString, missing);

    writeProfile(QStringLiteral("P"), content);
    LogonRecord &record = m_record;
    // Clearing the connection string and putting "stale" in the namespace shows whether the read
    // wrote each field: MSM rows expect the connection string still empty, and every accepted row
    // expects "stale" replaced.
    record.ConnectionString.clear();
    record.NamespaceName = QStringLiteral("stale");
    const Result<ServerProfile> read = ReadServerProfile(m_record, m_settings, QStringLiteral("P"));
    // The read succeeds exactly when the row names no missing key.
    QCOMPARE(read.ok(), missing.isEmpty());
    if (!missing.isEmpty()) {
        // The failure text must name the profile's full path and the missing key, so the user can
        // find the file and the line to add.
        const QString &error = read.failure().text;
        QVERIFY2(error.contains(profilePath(m_settings, QStringLiteral("P"))) &&
                     error.contains(missing),
                 qPrintable(error));
        return;
    }
    QCOMPARE(serverKindText(record.ServerKind), kind);
    QCOMPARE(record.NamespaceName, nameSpace);
    QCOMPARE(record.ConnectionString, connection);
}

void TestServerProfile::missingProfileFails() {
    // A name with no file in any searched folder fails.
    QVERIFY(!ReadServerProfile(m_record, m_settings, QStringLiteral("NoSuchProfile")));
    // No name is named as such, not as a profile called „“.
    const Result<ServerProfile> unnamed = ReadServerProfile(m_record, m_settings, QString());
    QVERIFY(!unnamed);
    const QString &error = unnamed.failure().text;
    QVERIFY2(error.contains(QStringLiteral("kein Serverprofil angegeben")), qPrintable(error));
}

// Reading the MSM profile after the Caché one leaves the Caché connection string in the shared
// record, while the kind switches to MSM.
void TestServerProfile::msmConnectionStringStays() {
    writeProfile(QStringLiteral("C"), "[CACHE]\nSERVERCACHE=h\n");
    writeProfile(QStringLiteral("M"), "MSMHOST=h\n");
    QVERIFY(ReadServerProfile(m_record, m_settings, QStringLiteral("C")));
    QVERIFY(ReadServerProfile(m_record, m_settings, QStringLiteral("M")));
    QCOMPARE(m_record.ServerKind, ServerProfile::Kind::Msm);
    QCOMPARE(m_record.ConnectionString, QStringLiteral("CN_IPTCP:h[1972]"));
}

void TestServerProfile::windirWins() {
    QTemporaryDir windows;
    // The profile "W" exists only in this separate folder, which becomes the Windows folder
    // through windir.
    QFile file(windows.path() + QStringLiteral("/W.mco"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[CACHE]\nSERVERCACHE=h\nNAMESPACE=WIN\n");
    file.close();
    qputenv("windir", windows.path().toLocal8Bit());
    const bool read = ReadServerProfile(m_record, m_settings, QStringLiteral("W")).ok();
    // windir is unset before any check, since a failing QVERIFY returns at once and would leave it
    // set for the later tests.
    qunsetenv("windir");
    QVERIFY(read);
    QCOMPARE(m_record.NamespaceName, QStringLiteral("WIN"));
    // With windir gone the same name is no longer found, so the earlier read can only have come
    // from the Windows folder.
    QVERIFY(!ReadServerProfile(m_record, m_settings, QStringLiteral("W")));
}

// Where a profile is looked for: the Windows folder, then the configured folder (or the user's
// own), then the machine's; $KWP_PROFILE_DIR alone after the Windows folder.
void TestServerProfile::searchOrder_data() {
    QTest::addColumn<QStringList>("holders"); // folders that have the profile
    QTest::addColumn<bool>("override");       // KWP_PROFILE_DIR set
    QTest::addColumn<QString>("winner");      // whose profile is read; empty: none
    // Each row lists the folders that hold a copy of the profile and the folder whose copy must be
    // read.
    QTest::newRow("Windows folder first")
        << QStringList{"windir", "own", "machine"} << false << "windir";
    QTest::newRow("own before machine") << QStringList{"own", "machine"} << false << "own";
    QTest::newRow("machine's folder") << QStringList{"machine"} << false << "machine";
    QTest::newRow("nowhere") << QStringList{} << false << "";
    QTest::newRow("override before own") << QStringList{"own", "override"} << true << "override";
    // With KWP_PROFILE_DIR set, the machine's folder is not searched, so a profile only there is
    // not found.
    QTest::newRow("override hides machine's") << QStringList{"machine"} << true << "";
}

void TestServerProfile::searchOrder() {
    QFETCH(QStringList, holders);
    QFETCH(bool, override);
    QFETCH(QString, winner);
    QTemporaryDir base;
    // All four folders exist in every row, so a miss depends only on where the profile file is.
    const QStringList folders{"windir", "override", "own", "machine"};
    for (const QString &folder : folders)
        QVERIFY(QDir(base.path()).mkpath(folder));
    for (const QString &holder : holders) {
        QFile file(base.filePath(holder + "/S.mco"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each copy's namespace is the name of its folder, so the namespace read tells which
        // folder won.
        file.write("[CACHE]\nSERVERCACHE=h\nNAMESPACE=" + holder.toLatin1() + "\n");
    }
    GatewaySettings settings;
    settings.profileDirectory = base.filePath("own");
    settings.machineProfileDirectory = base.filePath("machine");
    qputenv("windir", base.filePath("windir").toLocal8Bit());
    if (override)
        qputenv("KWP_PROFILE_DIR", base.filePath("override").toLocal8Bit());
    const Result<ServerProfile> read = ReadServerProfile(m_record, settings, "S");
    // Both variables are unset before any check, since a failing QCOMPARE returns at once and
    // would leave them set.
    qunsetenv("windir");
    qunsetenv("KWP_PROFILE_DIR");
    QCOMPARE(read.ok(), !winner.isEmpty());
    if (read) {
        QCOMPARE(m_record.NamespaceName, winner);
        return;
    }
    // The message names every folder searched, so that the user can tell the administrator.
    for (const QString &folder : folders) {
        // The Windows folder is always searched; with the override only it follows, otherwise the
        // own and the machine's folders do. For override = true the message must name windir and
        // override but not own or machine.
        const bool searched =
            folder == "windir" || (override ? folder == "override" : folder != "override");
        // Paths are looked for in native separators, the form in which the failure text shows
        // them.
        QCOMPARE(read.failure().text.contains(QDir::toNativeSeparators(base.filePath(folder))),
                 searched);
    }
}

// A TLS profile's CA certificate: the INI's CaFile, or else ca.pem beside the profiles.
void TestServerProfile::siteCaFile_data() {
    QTest::addColumn<QString>("iniCaFile");
    QTest::addColumn<QStringList>("holders"); // profile folders with a ca.pem
    QTest::addColumn<QString>("expected");    // relative to the test's folder
    QTest::newRow("the machine's") << "" << QStringList{"machine"} << "machine/ca.pem";
    QTest::newRow("own before machine's") << "" << QStringList{"own", "machine"} << "own/ca.pem";
    QTest::newRow("the INI's first") << "ini.pem" << QStringList{"machine"} << "ini.pem";
    // Without a CaFile in the INI and without any ca.pem there is no CA file, and the path is
    // empty.
    QTest::newRow("none") << "" << QStringList{} << "";
}

void TestServerProfile::siteCaFile() {
    QFETCH(QString, iniCaFile);
    QFETCH(QStringList, holders);
    QFETCH(QString, expected);
    QTemporaryDir base;
    GatewaySettings settings;
    settings.profileDirectory = base.filePath("own");
    settings.machineProfileDirectory = base.filePath("machine");
    if (!iniCaFile.isEmpty())
        settings.security.caFile = base.filePath(iniCaFile);
    for (const QString &holder : holders) {
        // Folders are created only for holders, so a folder that is absent is treated the same as
        // one without ca.pem.
        QVERIFY(QDir(base.path()).mkpath(holder));
        QFile file(base.filePath(holder + "/ca.pem"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const LineSecurity tls = lineSecurity(settings, true);
    QVERIFY(tls.tls);
    // cleanPath on both sides makes the comparison independent of doubled or trailing separators;
    // an empty path stays empty.
    QCOMPARE(QDir::cleanPath(tls.caFile),
             expected.isEmpty() ? QString() : QDir::cleanPath(base.filePath(expected)));
    // Without TLS the CA file is just the INI's value, with no ca.pem looked for beside the
    // profiles.
    QCOMPARE(lineSecurity(settings, false).caFile, settings.security.caFile);
}

void TestServerProfile::profileKeys_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("nameSpace");

    // MSMHOST without a final line feed is still read; port and namespace take their defaults 1972
    // and KORVEX.
    QTest::newRow("defaults") << QByteArray("MSMHOST=h") << "h"
                              << "1972"
                              << "KORVEX";
    // MSM's namespace key is MSMNAMESPACE, and spaces around "=" are dropped from the key and the
    // value.
    QTest::newRow("all keys") << QByteArray("MSMHOST = erp.local\nMSMPORT=9100\nMSMNAMESPACE=T\n")
                              << "erp.local"
                              << "9100"
                              << "T";
    // An MSM profile ignores the Caché keys SERVERCACHE, PORTCACHE and NAMESPACE.
    QTest::newRow("Caché keys do not count")
        << QByteArray("MSMHOST=h\nSERVERCACHE=x\nPORTCACHE=1\nNAMESPACE=Y\n") << "h"
        << "1972"
        << "KORVEX";
    // A Caché profile takes host, port and namespace from its own keys and ignores the MSM ones.
    QTest::newRow("Caché kind: its own keys")
        << QByteArray("[CACHE]\nMSMHOST=m\nMSMPORT=2\nSERVERCACHE=c\nPORTCACHE=3\nNAMESPACE=N\n")
        << "c"
        << "3"
        << "N";
    // An empty host column marks a row that must be refused.
    QTest::newRow("no host: refused") << QByteArray("MSMPORT=9100\n") << ""
                                      << ""
                                      << "";
}

void TestServerProfile::profileKeys() {
    QFETCH(QByteArray, content);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, nameSpace);

    writeProfile(QStringLiteral("K"), content);
    const auto profile = ReadServerProfile(m_record, m_settings, QStringLiteral("K"));
    // Refused rows must fail, with a text that names MSMHOST.
    if (host.isEmpty()) {
        QVERIFY(!profile);
        QVERIFY2(profile.failure().text.contains(QStringLiteral("MSMHOST")),
                 qPrintable(profile.failure().text));
        return;
    }
    QVERIFY2(profile, "the profile names its server");
    // Every Caché row begins with the marker, so the expected kind is read from the content's
    // start.
    QCOMPARE(profile->kind,
             content.startsWith("[CACHE]") ? ServerProfile::Kind::Cache : ServerProfile::Kind::Msm);
    QCOMPARE(profile->host, host);
    QCOMPARE(profile->port, port);
    QCOMPARE(profile->nameSpace, nameSpace);
}

void TestServerProfile::writtenProfileReadsBack() {
    // Writing a profile and reading it back must give the same values; for Caché the record's
    // connection string is CN_IPTCP:host[port].
    const ServerProfile cache{ServerProfile::Kind::Cache, "erp.local", "19860", "TEST"};
    QVERIFY(writeServerProfile(profilePath(m_settings, "wc"), cache));
    QVERIFY(ReadServerProfile(m_record, m_settings, "wc"));
    QCOMPARE(m_record.ServerKind, ServerProfile::Kind::Cache);
    QCOMPARE(m_record.ConnectionString, QStringLiteral("CN_IPTCP:erp.local[19860]"));
    QCOMPARE(m_record.NamespaceName, QStringLiteral("TEST"));

    const ServerProfile msm{ServerProfile::Kind::Msm, "erp.local", "9100", "M"};
    QVERIFY(writeServerProfile(profilePath(m_settings, "wm"), msm));
    const auto read = ReadServerProfile(m_record, m_settings, "wm");
    QVERIFY(read);
    QCOMPARE(m_record.ServerKind, ServerProfile::Kind::Msm);
    // For MSM the host, port and namespace are checked on the returned profile instead of the
    // connection string.
    QCOMPARE(read->host + ":" + read->port + "/" + read->nameSpace,
             QStringLiteral("erp.local:9100/M"));
    // Writing into a folder that does not exist fails, and the failure text contains "nicht
    // geschrieben".
    const Result<void> notWritten = writeServerProfile(m_dir.path() + "/no/such/dir/x.mco", cache);
    QVERIFY(!notWritten);
    QVERIFY(notWritten.failure().text.contains("nicht geschrieben"));
}

// Time-outs are in milliseconds; problems is the number of entries in the list loadGatewaySettings
// returns.
void TestServerProfile::iniSettings_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<int>("answerMs");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("problems");

    // An INI without an [ErpServer] group keeps the defaults 5000 ms, 30000 ms and windows-1252
    // and reports nothing.
    QTest::newRow("no group: defaults")
        << QByteArray("[Payroll]\nSqliteFile=x\n") << 5000 << 30000 << "windows-1252" << 0;
    // Time-outs are given in seconds and may have a fraction: 2.5 becomes 2500 ms and 60 becomes
    // 60000 ms.
    QTest::newRow("all set") << QByteArray("[ErpServer]\nConnectTimeout=2.5\nAnswerTimeout=60\n"
                                           "Charset=iso-8859-1\n")
                             << 2500 << 60000 << "iso-8859-1" << 0;
    // A quoted value with a decimal comma is read too: "0,5" gives 500 ms.
    QTest::newRow("German decimal comma")
        << QByteArray("[ErpServer]\nAnswerTimeout=\"0,5\"\n") << 5000 << 500 << "windows-1252" << 0;
    // Zero and a word are both unusable; each is reported, so there are two problems, and both
    // time-outs keep their defaults.
    QTest::newRow("unusable time-outs keep defaults")
        << QByteArray("[ErpServer]\nConnectTimeout=0\nAnswerTimeout=lang\n") << 5000 << 30000
        << "windows-1252" << 2;
    // A character set that is not known is still kept as written, but it is reported as one
    // problem.
    QTest::newRow("unknown charset kept and reported")
        << QByteArray("[ErpServer]\nCharset=utf-8\n") << 5000 << 30000 << "utf-8" << 1;
}

void TestServerProfile::iniSettings() {
    QFETCH(QByteArray, ini);
    QFETCH(int, connectMs);
    QFETCH(int, answerMs);
    QFETCH(QString, charset);
    QFETCH(int, problems);

    GatewaySettings settings;
    // One fixed file in m_dir is truncated by each row, so no row sees the lines of another.
    const QString path = m_dir.path() + QStringLiteral("/kwp-import.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
    // The file is closed before loading, so all its bytes are on disk when loadGatewaySettings
    // opens it.
    file.close();
    const QStringList found = loadGatewaySettings(path, settings);
    QCOMPARE(found.size(), problems);
    QCOMPARE(settings.connectTimeoutMs, connectMs);
    QCOMPARE(settings.answerTimeoutMs, answerMs);
    QCOMPARE(settings.charset, charset);
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication; the moc include supplies the code for
// the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestServerProfile)
#include "tst_serverprofile.moc"
