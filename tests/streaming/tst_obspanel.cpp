// The OBS panel's connection: what a first start and a stored connection give the client, the connection window's
// checks and validators, and what an identification and a reset leave in the table and the keychain (a real Secret
// Service and a real SQLite file).

#include "support/logcapture.h"
#include "support/scriptedobsstudio.h"
#include "support/testenvironment.h"

#include "platform/keychain/keychainstore.h"
#include "platform/sql/qtsqlite.h"
#include "streaming/obs/obsconnectionstore.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValidator>

#include <algorithm>

#include <memory>

using vt::test::FakeOBSWebSocketServer;
using vt::test::ScriptedOBSStudio;

namespace {

// The client takes this instead of its own interval, which keeps short both the wait for an
// automatic reconnection and the wait that rules one out: six intervals are 300 ms.
constexpr int ReconnectIntervalMs = 50;
// Longer than the 32 characters the old field allowed, with characters it refused.
const QString LongPassword = QStringLiteral("a-password-of-more-than-thirty-two-characters-密码");

// Opens the store under the service name the panel's own code supplies, so the tests read and
// write the same entry as the panel.
KeychainStore keychain()
{
    return KeychainStore(OBSConnectionStore::keychainService());
}

// Text that is not a JSON object gives an empty object. A comparison with {"ServerPassword":""}
// therefore tells an entry holding an empty password from no usable entry at all.
QJsonObject keychainObject()
{
    return QJsonDocument::fromJson(keychain().read(OBSConnectionStore::keychainKey()).text.toUtf8()).object();
}

// Looks a widget up by object name and type below the connection window and returns null when
// nothing matches. The tests dereference the result directly, so the names and widget types used
// here have to stay in step with the window's.
template<typename T> T* child(const OBSPropertyInspector& panel, const char* name)
{
    return panel.connectionWindow()->findChild<T*>(QLatin1String(name));
}

// Replaces the field's content by key events rather than setText(), because a line edit emits
// textEdited only for edits made by the user. An empty text just clears the field.
void type(QLineEdit* field, const QString& text)
{
    // With everything selected, one Backspace removes the whole content, including a default such
    // as 4455 that the panel filled in.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Character by character as key presses carrying their text, so that characters outside Latin-1 come through too.
    for (const QChar character : text) {
        // The key code does not matter here, since the line edit inserts the text the event
        // carries. The loop goes by UTF-16 units, so a character outside the Basic Multilingual
        // Plane would arrive as two presses.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        // sendEvent() delivers before it returns, so the field already holds the character when
        // the next one is sent.
        QCoreApplication::sendEvent(field, &press);
    }
}

} // namespace

class TstOBSPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStartUsesTheDefaults();
    void storedConnectionIsApplied_data();
    void storedConnectionIsApplied();
    void identificationStoresOneRowAndTheKeychainEntry();
    void oldPasswordRowMovesToTheKeychain();
    void lateKeychainAnswerIsTaken();
    void resetWhileConnectedStoresZeroAndStaysDown();
    void connectButtonNamesTheEmptyField_data();
    void connectButtonNamesTheEmptyField();
    void validators_data();
    void validators();
    void connectionWindowShowsTheState();

private:
    std::unique_ptr<OBSPropertyInspector> makePanel();
    QJsonArray rows() const;
    void insertRow(const QString& host, int port, const QString& password, int available) const;

    // Replaced by init() for each test function and each data row, which deletes the previous
    // folder together with its database.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_database;
};

// A failure here makes Qt Test skip the test functions, so none of them runs against a keychain
// other than the private one.
void TstOBSPanel::initTestCase()
{
    vt::test::prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QFAIL("needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)");
}

// Qt Test runs this before each test function and also before each row of a data-driven one, so no
// row sees the table of another.
void TstOBSPanel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_database = m_folder->filePath(QStringLiteral("DataCache.db"));
    // The keychain entry lives outside the temporary folder and would survive into the next test,
    // where a panel would pick up a password that test never stored.
    keychain().remove(OBSConnectionStore::keychainKey());
}

// Builds a panel on this test's database, with the remaining seams at their defaults. Rows and
// keychain entries meant to be seen at start must be written before this call, because the panel
// reads the stored connection while it is being constructed.
std::unique_ptr<OBSPropertyInspector> TstOBSPanel::makePanel()
{
    OBSPropertyInspector::Seams seams;
    seams.databasePath = m_database;
    auto panel = std::make_unique<OBSPropertyInspector>(seams, nullptr);
    panel->client()->setReconnectIntervalMs(ReconnectIntervalMs);
    return panel;
}

// Reads the file afresh on each call, so it can be polled with QTRY_COMPARE while the panel is
// still writing. Each element is an object keyed by column name.
QJsonArray TstOBSPanel::rows() const
{
    QtSQLite database;
    return database.selectRows(m_database, QStringLiteral("SELECT * FROM OBSServerInfo"));
}

// Adds a row without replacing earlier ones, so two calls leave two rows. A QVERIFY that fails in
// here returns from this helper only; the calling test is marked as failed but carries on.
void TstOBSPanel::insertRow(const QString& host, int port, const QString& password, int available) const
{
    QtSQLite database;
    // When this runs before the panel, it is the table the panel then works with, so its columns
    // must stay the ones the panel reads and writes.
    QVERIFY(database.execute(m_database,
        QStringLiteral("CREATE TABLE IF NOT EXISTS OBSServerInfo(ServerHost TEXT, ServerPort INTEGER, ServerPassword "
                       "TEXT, ConnectionAvailable INTEGER);")));
    // The values are bound by position and must follow the column order above: host, port,
    // password, availability.
    QVERIFY(database.execute(
        m_database, QStringLiteral("INSERT INTO OBSServerInfo VALUES(?, ?, ?, ?)"), {host, port, password, available}));
}

// Starts from an empty folder and an empty keychain, so the values compared can come only from the
// panel's defaults.
void TstOBSPanel::firstStartUsesTheDefaults()
{
    const auto panel = makePanel();
    QSignalSpy states(panel->client(), &OBSWebSocketClient::sigConnectStateChanged);
    QCOMPARE(panel->client()->getWebSocketServerHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(panel->client()->getWebSocketServerPort(), quint16(4455));
    QCOMPARE(panel->client()->getWebSocketServerPassword(), QString());
    QVERIFY(!panel->alreadySetServerInfo());
    QCOMPARE(child<QLineEdit>(*panel, "hostField")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QLineEdit>(*panel, "portField")->text(), QStringLiteral("4455"));
    // The table exists and is empty; nothing asked the keychain for a password never stored.
    QtSQLite database;
    // Set by the query, this tells an existing table without rows from a SELECT that failed.
    bool ok = false;
    QVERIFY(database.selectRows(m_database, QStringLiteral("SELECT * FROM OBSServerInfo"), {}, &ok).isEmpty());
    QVERIFY(ok);
    // No attempt on the first turn of the event loop.
    QCoreApplication::processEvents();
    QVERIFY(!panel->client()->isConnected());
    QCOMPARE(states.size(), 0);
}

// The first three columns are the row put into the table, the last three what the client must make
// of it. The attempts column also stands for the expected alreadySetServerInfo().
void TstOBSPanel::storedConnectionIsApplied_data()
{
    QTest::addColumn<QString>("storedHost");
    QTest::addColumn<int>("storedPort");
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("attempts");

    QTest::newRow("empty address and port 0 read as the defaults") << "" << 0 << 0 << "127.0.0.1" << 4455 << false;
    QTest::newRow("host name, reset") << "obs-pc.local" << 4460 << 0 << "obs-pc.local" << 4460 << false;
    // Port 1 on loopback is closed: the attempt fails and says so.
    QTest::newRow("available connects at start") << "127.0.0.1" << 1 << 1 << "127.0.0.1" << 1 << true;
}

// Checks the values taken over at start, then lets the event loop show whether the panel connects
// without a click. ConnectionAvailable decides that: 1 leads to an attempt, 0 leaves the client
// idle although host and port are known.
void TstOBSPanel::storedConnectionIsApplied()
{
    QFETCH(QString, storedHost);
    QFETCH(int, storedPort);
    QFETCH(int, available);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, attempts);

    // The password stays empty so that the old-password move, tested separately, plays no part.
    insertRow(storedHost, storedPort, QString(), available);
    const auto panel = makePanel();
    QCOMPARE(panel->client()->getWebSocketServerHost(), host);
    // QCOMPARE needs both sides to have the same type, hence the cast from quint16.
    QCOMPARE(int(panel->client()->getWebSocketServerPort()), port);
    QCOMPARE(child<QLineEdit>(*panel, "hostField")->text(), host);
    QCOMPARE(panel->alreadySetServerInfo(), attempts);
    QSignalSpy errors(panel->client(), &OBSWebSocketClient::sigError);
    if (attempts) {
        QVERIFY(errors.wait(5000));
        // isVisibleTo() asks whether the label would show if the window did, so the test need not
        // put the window on screen.
        QVERIFY(child<QLabel>(*panel, "errorLine")->isVisibleTo(panel->connectionWindow()));
        QCOMPARE(child<QLabel>(*panel, "errorLine")->text(), errors.first().first().toString());
        panel->client()->enableReconnect(false);
    } else {
        QCoreApplication::processEvents();
        QVERIFY(!panel->client()->isConnected());
    }
}

// Follows one password through three identifications: the first after a click, the second after
// the server drops the connection, the third from a second panel that has only the table and the
// keychain to go by.
void TstOBSPanel::identificationStoresOneRowAndTheKeychainEntry()
{
    ScriptedOBSStudio obs;
    obs.server().setPassword(LongPassword);
    QVERIFY(obs.start());
    const auto panel = makePanel();
    type(child<QLineEdit>(*panel, "portField"), QString::number(obs.port()));
    type(child<QLineEdit>(*panel, "passwordField"), LongPassword);
    // Typing alone already hands the password to the client, before the button is pressed.
    QCOMPARE(panel->client()->getWebSocketServerPassword(), LongPassword);
    QSignalSpy identified(&obs.server(), &FakeOBSWebSocketServer::clientIdentified);
    QTest::mouseClick(child<QPushButton>(*panel, "connectButton"), Qt::LeftButton);
    QVERIFY(identified.wait(5000));
    // The server reports the identification before the client has processed the reply and stored
    // anything, so the row has to be polled for.
    QTRY_COMPARE(rows().size(), 1);
    const QJsonObject row = rows().first().toObject();
    QCOMPARE(row.value("ServerHost").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(row.value("ServerPort").toInt(), int(obs.port()));
    // The column still exists but stays empty; the password itself goes to the keychain entry
    // checked below.
    QCOMPARE(row.value("ServerPassword").toString(), QString());
    QCOMPARE(row.value("ConnectionAvailable").toInt(), 1);
    QCOMPARE(keychainObject(), QJsonObject({{"ServerPassword", LongPassword}}));
    QVERIFY(panel->alreadySetServerInfo());

    // An automatic reconnection identifies again and still leaves one row.
    obs.server().closeConnections();
    QVERIFY(identified.wait(5000));
    // The client sends GetVersion once per identification, so a count of 2 means it has dealt with
    // the second one. The row count can then be compared without polling.
    QTRY_COMPARE(obs.requestCount("GetVersion"), 2);
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows().first().toObject().value("ConnectionAvailable").toInt(), 1);

    // The next start reads the password from the keychain and connects by itself.
    panel->client()->enableReconnect(false);
    // Reconnection has to be off before this, or the first panel would come back and its
    // identification could be taken for the next panel's.
    panel->client()->disconnectFromOBSStudioWebSocketServer();
    const auto next = makePanel();
    QTRY_COMPARE(next->client()->getWebSocketServerPassword(), LongPassword);
    // Two identifications belong to the first panel, the third to this one, which nobody clicked.
    QTRY_COMPARE_WITH_TIMEOUT(identified.size(), 3, 5000);
}

// Covers a table that still holds passwords in plain text: the latest row's password is used at
// once, moved to the keychain and then cleared from the table.
void TstOBSPanel::oldPasswordRowMovesToTheKeychain()
{
    ScriptedOBSStudio obs;
    obs.server().setPassword(QStringLiteral("old-secret"));
    QVERIFY(obs.start());
    // Differs from the next row in port and password, so using the wrong row would show in both.
    insertRow(QStringLiteral("127.0.0.1"), 4455, QStringLiteral("older-secret"), 1);
    insertRow(QStringLiteral("127.0.0.1"), obs.port(), QStringLiteral("old-secret"), 1);

    // Capturing starts before the panel exists so that messages written during its construction
    // are checked as well.
    vt::test::LogCapture log;
    QSignalSpy identified(&obs.server(), &FakeOBSWebSocketServer::clientIdentified);
    const auto panel = makePanel();
    // Compared without polling: the password from the row is in place as soon as the panel is
    // built, without waiting for the move to the keychain.
    QCOMPARE(panel->client()->getWebSocketServerPassword(), QStringLiteral("old-secret"));
    // Moved once the keychain has answered that it holds none.
    QTRY_COMPARE(keychainObject(), QJsonObject({{"ServerPassword", "old-secret"}}));
    QTRY_VERIFY(std::all_of(rows().cbegin(), rows().cend(),
        [](const QJsonValue& row) { return row.toObject().value("ServerPassword").toString().isEmpty(); }));
    // Both passwords contain the word searched for, so one search covers the old row and the
    // latest.
    for (const vt::test::LogCapture::Line& line : log.lines())
        QVERIFY2(!line.text.contains(QLatin1String("secret")), qPrintable(line.text));
    // The latest row's connection is used, and its identification leaves one row. (The keychain reads above let the
    // event loop run, so the automatic connection may already be through.)
    QTRY_COMPARE_WITH_TIMEOUT(identified.size(), 1, 5000);
    QTRY_COMPARE(rows().size(), 1);
    // The surviving row carries the scripted server's port, not the 4455 of the older row.
    QCOMPARE(rows().first().toObject().value("ServerPort").toInt(), int(obs.port()));
    panel->client()->enableReconnect(false);
}

void TstOBSPanel::lateKeychainAnswerIsTaken()
{
    ScriptedOBSStudio obs;
    obs.server().setPassword(LongPassword);
    QVERIFY(obs.start());
    insertRow(QStringLiteral("127.0.0.1"), obs.port(), QString(), 1);
    // The password is pasted into the JSON text unescaped, which works because it contains neither
    // a quotation mark nor a backslash.
    QVERIFY(keychain().write(OBSConnectionStore::keychainKey(), R"({"ServerPassword":")" + LongPassword + "\"}").ok());

    // Given no time at all, the panel tries the stored connection before the keychain can answer, without the
    // password, which the server refuses; the answer that comes after is taken and connects.
    vt::test::LogCapture log;
    QSignalSpy identified(&obs.server(), &FakeOBSWebSocketServer::clientIdentified);
    OBSPropertyInspector::Seams seams;
    seams.databasePath = m_database;
    // makePanel() has no parameter for this timeout, so the panel is built by hand here. Zero
    // makes the keychain answer late on every run instead of by chance.
    seams.keychainTimeoutMs = 0;
    OBSPropertyInspector panel(seams, nullptr);
    panel.client()->setReconnectIntervalMs(ReconnectIntervalMs);
    QTRY_COMPARE(log.count(QtCriticalMsg, QStringLiteral("the keychain did not answer within 0 ms")), 1);
    // The password was never typed and is not in the table, so the late answer is its only source.
    QTRY_COMPARE(panel.client()->getWebSocketServerPassword(), LongPassword);
    QTRY_COMPARE_WITH_TIMEOUT(identified.size(), 1, 5000);
    QCOMPARE(child<QLineEdit>(panel, "passwordField")->text(), LongPassword);
    // The earlier attempt without a password must not have overwritten the entry with an empty
    // one.
    QCOMPARE(keychainObject(), QJsonObject({{"ServerPassword", LongPassword}}));
    panel.client()->enableReconnect(false);
}

// A reset has to do three things at once: put the fields back to the defaults, store them as a
// connection not to be used at start, and end the current connection without the automatic
// reconnection bringing it back.
void TstOBSPanel::resetWhileConnectedStoresZeroAndStaysDown()
{
    ScriptedOBSStudio obs;
    QVERIFY(obs.start());
    insertRow(QStringLiteral("127.0.0.1"), obs.port(), QString(), 1);
    QSignalSpy identified(&obs.server(), &FakeOBSWebSocketServer::clientIdentified);
    const auto panel = makePanel();
    QVERIFY(identified.wait(5000));
    // Waits until the client has got as far as this request, so the reset meets a connection
    // already in use rather than one still starting.
    QTRY_COMPARE(obs.requestCount("GetCurrentSceneTransition"), 1);

    QSignalSpy states(panel->client(), &OBSWebSocketClient::sigConnectStateChanged);
    QTest::mouseClick(child<QPushButton>(*panel, "resetButton"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(*panel, "hostField")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QLineEdit>(*panel, "portField")->text(), QStringLiteral("4455"));
    QCOMPARE(child<QLineEdit>(*panel, "passwordField")->text(), QString());
    QVERIFY(!panel->alreadySetServerInfo());
    // The fields change within the click, but closing the socket takes turns of the event loop, so
    // this one is polled.
    QTRY_VERIFY(!panel->client()->isConnected());
    // The row is kept and overwritten, not deleted: the server's port gives way to 4455 and the
    // availability goes from 1 to 0.
    QCOMPARE(rows().size(), 1);
    const QJsonObject row = rows().first().toObject();
    QCOMPARE(row.value("ServerHost").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(row.value("ServerPort").toInt(), 4455);
    QCOMPARE(row.value("ConnectionAvailable").toInt(), 0);
    // The entry stays, with an empty password in it; a removed entry would read as an empty object
    // and fail here.
    QCOMPARE(keychainObject(), QJsonObject({{"ServerPassword", ""}}));
    // Staying down can only be seen over time: several reconnect intervals pass without a new connection.
    const int connections = obs.server().connectionCount();
    QTest::qWait(6 * ReconnectIntervalMs);
    QCOMPARE(obs.server().connectionCount(), connections);
    QVERIFY(!panel->client()->isConnected());
}

// An empty message column means that the click is expected to start an attempt.
void TstOBSPanel::connectButtonNamesTheEmptyField_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");

    // With both fields empty only the address is named, which fixes the order of the checks:
    // address first, port second.
    QTest::newRow("both empty names the address") << ""
                                                  << ""
                                                  << "WebSocket服务器地址不能为空！";
    QTest::newRow("port empty") << "127.0.0.1"
                                << ""
                                << "WebSocket服务器端口不能为空！";
    QTest::newRow("both filled tries") << "127.0.0.1"
                                       << "1"
                                       << "";
}

// Tells a click refused by the window's own checks, which shows a message and leaves the client
// alone, from one that reaches the client.
void TstOBSPanel::connectButtonNamesTheEmptyField()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, message);

    const auto panel = makePanel();
    type(child<QLineEdit>(*panel, "hostField"), host);
    type(child<QLineEdit>(*panel, "portField"), port);
    QSignalSpy states(panel->client(), &OBSWebSocketClient::sigConnectStateChanged);
    QTest::mouseClick(child<QPushButton>(*panel, "connectButton"), Qt::LeftButton);
    auto* errorLine = child<QLabel>(*panel, "errorLine");
    if (message.isEmpty()) {
        // Checked before the event loop runs again, because the attempt on the closed port 1 fails
        // later and then shows an error of its own.
        QVERIFY(!errorLine->isVisibleTo(panel->connectionWindow()));
        QVERIFY(states.wait(5000));
    } else {
        QVERIFY(errorLine->isVisibleTo(panel->connectionWindow()));
        QCOMPARE(errorLine->text(), message);
        // Gives an attempt that was merely queued the chance to show up before the state changes
        // are counted.
        QCoreApplication::processEvents();
        QCOMPARE(states.size(), 0);
    }
}

// A line edit refuses a key press that would make its text Invalid but lets Intermediate text
// stand. Whatever can still grow into a valid value must therefore be Intermediate, or it could
// not be typed.
void TstOBSPanel::validators_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");

    // The column is declared as int, and Qt Test insists on the exact type, so the enumerators are
    // converted first.
    const int acceptable = QValidator::Acceptable;
    const int intermediate = QValidator::Intermediate;
    const int invalid = QValidator::Invalid;
    QTest::newRow("IPv4") << "hostField"
                          << "10.0.0.5" << acceptable;
    QTest::newRow("IPv4 being typed") << "hostField"
                                      << "192.168" << intermediate;
    // Stays Intermediate rather than Invalid, so a group that is too large can be typed and then
    // corrected.
    QTest::newRow("IPv4 group above 255") << "hostField"
                                          << "256.1.1.1" << intermediate;
    QTest::newRow("host name") << "hostField"
                               << "obs-pc.local" << acceptable;
    QTest::newRow("IPv6 loopback") << "hostField"
                                   << "::1" << acceptable;
    QTest::newRow("IPv6") << "hostField"
                          << "fe80::1c2:3ff:fe4d:5e6f" << acceptable;
    QTest::newRow("blank in host") << "hostField"
                                   << "obs pc" << invalid;
    QTest::newRow("slash in host") << "hostField"
                                   << "obs/pc" << invalid;
    QTest::newRow("port") << "portField"
                          << "4455" << acceptable;
    QTest::newRow("highest port") << "portField"
                                  << "65535" << acceptable;
    // Intermediate does not keep the button from trying: connectButtonNamesTheEmptyField()
    // connects to port 1.
    QTest::newRow("single digit being typed") << "portField"
                                              << "5" << intermediate;
    QTest::newRow("leading zero") << "portField"
                                  << "04455" << invalid;
    // One above 65535, the largest value a 16-bit port can hold.
    QTest::newRow("above 65535") << "portField"
                                 << "65536" << invalid;
    QTest::newRow("letters in port") << "portField"
                                     << "44a" << invalid;
    // One character more than the 32 of the old limit.
    QTest::newRow("password of 33 characters") << "passwordField" << QString(33, QLatin1Char('x')) << acceptable;
    QTest::newRow("password of 128 characters") << "passwordField" << QString(128, QLatin1Char('y')) << acceptable;
    QTest::newRow("password with CJK") << "passwordField" << LongPassword << acceptable;
    QTest::newRow("control character") << "passwordField"
                                       << "pass\tword" << invalid;
}

// Asks the field's validator directly with the whole text, so the result does not depend on which
// key presses the line edit would have let through.
void TstOBSPanel::validators()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, state);

    const auto panel = makePanel();
    const QValidator* validator = child<QLineEdit>(*panel, field.toLatin1().constData())->validator();
    QVERIFY(validator);
    // validate() takes the cursor position by non-const reference, so it needs a variable; the
    // cursor is put at the end, as after typing.
    int position = int(text.size());
    QCOMPARE(int(validator->validate(text, position)), state);
}

// Goes through one connection and one disconnection, both by the same button, whose label and
// action follow the state. The server has no password, so the port is all that needs typing.
void TstOBSPanel::connectionWindowShowsTheState()
{
    ScriptedOBSStudio obs;
    QVERIFY(obs.start());
    const auto panel = makePanel();
    auto* button = child<QPushButton>(*panel, "connectButton");
    QCOMPARE(button->text(), QStringLiteral("连接"));
    type(child<QLineEdit>(*panel, "portField"), QString::number(obs.port()));
    QSignalSpy changes(panel.get(), &OBSPropertyInspector::sigConnectionStateChanges);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(changes.wait(5000));
    QCOMPARE(changes.first().first().toBool(), true);
    QCOMPARE(button->text(), QStringLiteral("断开连接"));
    QVERIFY(panel->settingsArea()->isVisibleTo(panel.get()));
    // The button disconnects while connected.
    panel->client()->enableReconnect(false);
    // Reconnection was switched off first; otherwise the client could connect again and turn the
    // label back.
    QTest::mouseClick(button, Qt::LeftButton);
    // Two changes in all: true from connecting, false from this click.
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 5000);
    QCOMPARE(changes.last().first().toBool(), false);
    QCOMPARE(button->text(), QStringLiteral("连接"));
    QVERIFY(!panel->settingsArea()->isVisibleTo(panel.get()));
}

// Creates the application object with GUI support, which the panel's widgets need.
QTEST_MAIN(TstOBSPanel)
#include "tst_obspanel.moc"
