/*
 * Starts a D-Bus daemon, makes it the process's session bus, and broadcasts ActiveChanged signals
 * on it while a virtual keypad tells whether its screen is lit. The device under test and the test
 * object listen to the same signals, so the slot's count shows when a signal has gone round. The
 * environment variables are set before a device is opened, and each data row builds a fresh keypad
 * and device on the shared bus.
 */
#include "platform/device/vtdevice.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The screen-off time "follow the system": the keypad's screen goes dark and lights up with the desktop's screen
// saver. A private session bus stands in for the desktop's.
class TestScreenSaverFollow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void screenFollowsTheScreenSaver_data();
    void screenFollowsTheScreenSaver();

public Q_SLOTS:
    void onActiveChanged(bool) { ++m_announcements; }

private:
    // Counts across the whole run, since one test object serves both rows; each row sets it to
    // zero before announcing.
    int m_announcements = 0;
    QProcess m_bus;
    vt::test::SocketFolder m_folder;
};

void TestScreenSaverFollow::initTestCase()
{
    vt::test::prepareTestEnvironment();
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted(5000));
    // The daemon writes its address to standard output as one line, so a complete line must be
    // there before readLine.
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 5000);
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Qt opens the shared session connection on the first sessionBus() call and keeps it, so the
    // address has to be in place before that.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
}

void TestScreenSaverFollow::cleanupTestCase()
{
    // With --nofork the daemon stays the child process itself, so killing it leaves nothing
    // behind.
    m_bus.kill();
    m_bus.waitForFinished(5000);
}

void TestScreenSaverFollow::screenFollowsTheScreenSaver_data()
{
    QTest::addColumn<QString>("interface");
    QTest::newRow("freedesktop") << QStringLiteral("org.freedesktop.ScreenSaver");
    QTest::newRow("GNOME") << QStringLiteral("org.gnome.ScreenSaver");
}

void TestScreenSaverFollow::screenFollowsTheScreenSaver()
{
    QFETCH(QString, interface);
    VirtualKeypad keypad(QStringLiteral("Velk-RV70"), QStringLiteral("SS1"));
    QVERIFY(keypad.start(m_folder.path()));
    VTDevice device(nullptr);
    QSignalSpy started(&device, &VTDevice::sigWriteThreadHasStarted);
    device.openHidDevice(keypad.model()->vendorId, keypad.model()->productId, QString(), -1, -1);
    QVERIFY(started.wait(5000));
    device.resetScreenOffTimer(VTDevice::FollowSystemScreenOff);
    // The test hears the announcements too, so it knows when one has been delivered.
    QVERIFY(QDBusConnection::sessionBus().connect(
        QString(), QString(), interface, QStringLiteral("ActiveChanged"), this, SLOT(onActiveChanged(bool))));
    m_announcements = 0;

    auto announce = [&interface](bool active) {
        QDBusMessage signal
            = QDBusMessage::createSignal(QStringLiteral("/ScreenSaver"), interface, QStringLiteral("ActiveChanged"));
        signal << active;
        QVERIFY(QDBusConnection::sessionBus().send(signal));
    };
    announce(true);
    QTRY_VERIFY_WITH_TIMEOUT(!keypad.isScreenOn(), 5000);
    announce(false);
    QTRY_VERIFY_WITH_TIMEOUT(keypad.isScreenOn(), 5000);

    // With a countdown of its own the device no longer follows the screen saver.
    device.resetScreenOffTimer(600000);
    announce(true);
    // True, false and true again make three. Only after the third has arrived does a lit screen
    // mean that it was ignored.
    QTRY_COMPARE_WITH_TIMEOUT(m_announcements, 3, 5000);
    // The keypad's receipt of this command is awaited so that the screen is not checked too early.
    device.addFinishCommand();
    QTRY_COMPARE_WITH_TIMEOUT(keypad.finishCount(), 1, 5000);
    QVERIFY(keypad.isScreenOn());
    QDBusConnection::sessionBus().disconnect(
        QString(), QString(), interface, QStringLiteral("ActiveChanged"), this, SLOT(onActiveChanged(bool)));
}

QTEST_GUILESS_MAIN(TestScreenSaverFollow)
#include "tst_screensaverfollow.moc"
