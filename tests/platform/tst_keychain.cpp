/*
 * Tests KeychainStore and VTController against a running keychain service: writing, reading,
 * replacing and removing texts, and keeping services apart. Two tests cover entries under a former
 * service name, which a store finds, moves to its own name and removes together with its own. A
 * message handler collects the log lines of each test so that the last one can search them for a
 * secret. The tests use random service names, so none depends on entries left by another.
 */
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/vtcontroller.h"
#include "support/testenvironment.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <qt6keychain/keychain.h>

namespace {

// Every message of the process while a test runs, so a test can show that no secret reached any of them.
QMutex s_logMutex;
// Guarded by s_logMutex, because Qt calls a message handler on whichever thread logs.
QStringList s_log;
// Stays null until initTestCase() installs recordMessage(). Installing null gives Qt's default
// handler back, so cleanupTestCase() also works when the set-up failed early.
QtMessageHandler s_previousHandler = nullptr;

// The lock covers the append alone. The previous handler runs without it, so a message logged from
// there can enter this function again without a deadlock.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&s_logMutex);
        s_log.append(message);
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Reads the way the callers that use QtKeychain directly do: a read job on the service, waited for.
QString readWithJob(const QString& service, const QString& key, QKeychain::Error* error)
{
    QKeychain::ReadPasswordJob job(service);
    // The job lives on the stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setKey(key);
    // Attached before start(), so the end of the job cannot be missed.
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    // Waits in an event loop for up to ten seconds. A timeout is reported as OtherError with an
    // empty text, so callers have to look at the error and not at the text.
    if (!finished.wait(10000)) {
        *error = QKeychain::OtherError;
        return {};
    }
    *error = job.error();
    return job.textData();
}

// Each call gives a new name. To reach the same entries again, keep the result or ask the store
// for its service().
QString uniqueService()
{
    return QStringLiteral("vantor.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase() { qInstallMessageHandler(s_previousHandler); }

    void writeReadDeleteRoundTrip_data();
    void writeReadDeleteRoundTrip();
    void rewriteReplacesTheText();
    void missingEntry();
    void servicesAreSeparate();
    void controllerWritesWhereAReadJobFindsIt();
    void entryOfAFormerServiceIsFoundAndMoved_data();
    void entryOfAFormerServiceIsFoundAndMoved();
    void removalLeavesNoFormerCopy();
    void noSecretInAnyLogLine();
};

void TestKeychain::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Comes before any access to the keychain, so a run without the private service cannot touch
    // the user's own entries. A failure here makes QTest skip the test functions.
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QFAIL("needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)");
    s_previousHandler = qInstallMessageHandler(recordMessage);
}

void TestKeychain::init()
{
    // Runs before each data row too, so a log check sees the lines of its own test.
    QMutexLocker lock(&s_logMutex);
    s_log.clear();
}

void TestKeychain::writeReadDeleteRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("compact JSON") << R"({"ServerPassword":"p@ss word","port":4455})";
    QTest::newRow("Chinese and symbols") << QStringLiteral("密码🔑 \"quoted\" \\ back\nslash");
    QTest::newRow("long text") << QString(20000, QLatin1Char('x'));
    // An empty text is still an entry: the read has to succeed and must not report NotFound.
    QTest::newRow("empty text") << QString();
}

void TestKeychain::writeReadDeleteRoundTrip()
{
    QFETCH(QString, text);
    const KeychainStore store(uniqueService());
    const QString key = QStringLiteral("com.corvel.vantor.system.password.6F2A");

    const KeychainStore::Result written = store.write(key, text);
    QVERIFY2(written.ok(), qPrintable(written.errorText));

    const KeychainStore::Result read = store.read(key);
    QVERIFY2(read.ok(), qPrintable(read.errorText));
    QCOMPARE(read.text, text);

    const KeychainStore::Result removed = store.remove(key);
    QVERIFY2(removed.ok(), qPrintable(removed.errorText));
    // The status, not an empty text, proves the removal, since an empty text is a valid value.
    QCOMPARE(store.read(key).status, KeychainStore::Status::NotFound);
}

void TestKeychain::rewriteReplacesTheText()
{
    const KeychainStore store(uniqueService());
    QVERIFY(store.write("k", "first").ok());
    QVERIFY(store.write("k", "second").ok());
    QCOMPARE(store.read("k").text, QStringLiteral("second"));
}

void TestKeychain::missingEntry()
{
    const KeychainStore store(uniqueService());
    const KeychainStore::Result read = store.read("never.written");
    // A missing entry has its own status and an error text, so callers can tell it from an empty
    // value.
    QCOMPARE(read.status, KeychainStore::Status::NotFound);
    QVERIFY(read.text.isEmpty());
    QVERIFY(!read.errorText.isEmpty());

    // The uninstall path deletes whatever may be there: no entry is the outcome it wants.
    VTController controller(store.service());
    QVERIFY(controller.deleteKey("never.written"));
}

void TestKeychain::servicesAreSeparate()
{
    const KeychainStore first(uniqueService());
    const KeychainStore second(uniqueService());
    // Both stores use the same key. The second write must neither find nor replace the first
    // store's text.
    QVERIFY(first.write("shared.key", "one").ok());
    QCOMPARE(second.read("shared.key").status, KeychainStore::Status::NotFound);
    QVERIFY(second.write("shared.key", "two").ok());
    QCOMPARE(first.read("shared.key").text, QStringLiteral("one"));
}

void TestKeychain::controllerWritesWhereAReadJobFindsIt()
{
    const QString service = uniqueService();
    VTController controller(service);
    const QString key = QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin");
    QVERIFY(controller.writeKey(key, R"({"ServerPassword":"hunter2"})"));

    // Starts as an error, so NoError below must come from the job.
    QKeychain::Error error = QKeychain::OtherError;
    QCOMPARE(readWithJob(service, key, &error), QStringLiteral(R"({"ServerPassword":"hunter2"})"));
    QCOMPARE(error, QKeychain::NoError);

    QVERIFY(controller.deleteKey(key));
    // The returned text is ignored; the error tells that the entry is gone.
    readWithJob(service, key, &error);
    QCOMPARE(error, QKeychain::EntryNotFound);
}

void TestKeychain::entryOfAFormerServiceIsFoundAndMoved_data()
{
    // Both ways of reading must give the same text and leave the keychain in the same state.
    QTest::addColumn<bool>("later");
    QTest::newRow("read") << false;
    QTest::newRow("read without waiting") << true;
}

void TestKeychain::entryOfAFormerServiceIsFoundAndMoved()
{
    QFETCH(bool, later);
    // Written by an earlier version under a name nobody recognises in the password manager.
    const KeychainStore former(uniqueService());
    QVERIFY(former.write("com.corvel.vantor.obsstudio.vtPlugin", "kept").ok());
    // The first former service in the list holds nothing, so the search has to go on to the
    // second.
    const KeychainStore store(uniqueService(), KeychainStore::kDefaultTimeoutMs, {uniqueService(), former.service()});

    KeychainStore::Result found;
    if (later) {
        QObject context;
        bool answered = false;
        store.readLater("com.corvel.vantor.obsstudio.vtPlugin", &context, [&](const KeychainStore::Result& result) {
            found = result;
            answered = true;
        });
        // The callback must not run inside readLater(); the answer comes once the event loop runs.
        QVERIFY(!answered);
        QTRY_VERIFY(answered);
    } else {
        found = store.read("com.corvel.vantor.obsstudio.vtPlugin");
    }
    QVERIFY2(found.ok(), qPrintable(found.errorText));
    QCOMPARE(found.text, QStringLiteral("kept"));
    // Moved: under the new name only, and still found from there.
    const KeychainStore alone(store.service());
    // Tried repeatedly, because the answer may be there before the move is complete.
    QTRY_COMPARE(alone.read("com.corvel.vantor.obsstudio.vtPlugin").text, QStringLiteral("kept"));
    QTRY_COMPARE(former.read("com.corvel.vantor.obsstudio.vtPlugin").status, KeychainStore::Status::NotFound);
    QCOMPARE(store.read("com.corvel.vantor.obsstudio.vtPlugin").text, QStringLiteral("kept"));
    QVERIFY(store.remove("com.corvel.vantor.obsstudio.vtPlugin").ok());
}

void TestKeychain::removalLeavesNoFormerCopy()
{
    const KeychainStore former(uniqueService());
    const KeychainStore store(uniqueService(), KeychainStore::kDefaultTimeoutMs, {former.service()});
    QVERIFY(former.write("k", "old").ok());
    QVERIFY(store.write("k", "new").ok());
    // With "old" under the former name and "new" under the current one, the current one wins.
    QCOMPARE(store.read("k").text, QStringLiteral("new"));
    // The old copy would come back with the next read.
    QVERIFY(store.remove("k").ok());
    QCOMPARE(store.read("k").status, KeychainStore::Status::NotFound);
    // Reads the former service directly, which shows that remove() reached it as well.
    QCOMPARE(former.read("k").status, KeychainStore::Status::NotFound);
}

void TestKeychain::noSecretInAnyLogLine()
{
    // Random for each run, so a match in the log cannot be a coincidence.
    const QString secret = QStringLiteral("s3cr3t-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const KeychainStore store(uniqueService());
    QVERIFY(store.write("pw", secret).ok());
    QCOMPARE(store.read("pw").text, secret);
    // A write that gives up at once takes the failure path with its log line; the keychain may still store it.
    const KeychainStore impatient(store.service(), 0);
    const KeychainStore::Result rushed = impatient.write("pw2", secret);
    // With no time to wait either outcome is valid, depending on how fast the keychain answers.
    QVERIFY(rushed.ok() || rushed.status == KeychainStore::Status::TimedOut);
    QVERIFY(store.remove("pw").ok());
    // Reads the removed entry on purpose, so the lines of a failed read are searched too.
    store.read("pw");
    // The rushed write may still be under way. Removing the entry before it arrives would leave
    // the secret in the keychain.
    QTRY_VERIFY(store.read("pw2").ok());
    store.remove("pw2");

    // Taken after the last keychain call: recordMessage() locks the same mutex, so a message
    // logged on this thread while it is held would block forever.
    QMutexLocker lock(&s_logMutex);
    // A timed-out write must have left a line that names the key. This also shows that the
    // recording works, without which the search below would prove nothing.
    if (rushed.status == KeychainStore::Status::TimedOut)
        QVERIFY(!s_log.filter("cannot write \"pw2\"").isEmpty());
    for (const QString& line : std::as_const(s_log))
        QVERIFY2(!line.contains(secret), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
