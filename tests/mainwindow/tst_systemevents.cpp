// Sleep, wake, screen lock and unlock reaching the main window over a private D-Bus daemon the test starts, which
// plays both the system bus (the login manager's "PrepareForSleep") and the session bus (the screen saver's
// "ActiveChanged"), with a virtual keypad attached.

#include "appcore/settingsstore.h"
#include "mainwindow/vantor.h"
#include "platform/device/deviceprotocol.h"
#include "platform/session/systempowerwatch.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "support/fakesubwindows.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Model = QStringLiteral("Vantor[L714]");

int commandsOf(const VirtualKeypad& keypad, quint8 kind)
{
    int count = 0;
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands()) {
        count += command.command == kind ? 1 : 0;
    }
    return count;
}

} // namespace

class TestSystemEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void lockKeepsTheKeypadOpenWithItsScreenOff();
    void sleepClosesAndWakeReconnects();
    void onlyTheLoginManagerPutsTheWindowToSleep();

private:
    void sendSleep(const QString& connectionName, bool sleeping);
    void sendScreenSaverActive(bool active);

    QProcess m_bus;
    QString m_address;
    QTemporaryDir m_devicesFolder;
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<Vantor> m_window;
};

void TestSystemEvents::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    // The shipped default scenes count as installed: their keys would meet the plugin manager that the first window
    // of this process released when it closed (VTPluginManager::instance() is null from then on).
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();

    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is needed");
    QTRY_VERIFY(m_bus.canReadLine());
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    // Both buses the window listens on are this daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());

    QDBusConnection logind = QDBusConnection::connectToBus(m_address, QStringLiteral("logind"));
    QVERIFY(logind.isConnected());
    QVERIFY(logind.interface()->registerService(SystemPowerWatch::loginService()).isValid());
}

void TestSystemEvents::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    m_bus.terminate();
    m_bus.waitForFinished();
}

void TestSystemEvents::init()
{
    Utilities::saveCurrentDevice(Model);
    m_keypad = std::make_unique<VirtualKeypad>(Model, QStringLiteral("SE1"));
    QVERIFY(m_keypad->start(m_devicesFolder.path()));
    VTPluginManager::reviveAfterRelease();
    m_window = std::make_unique<Vantor>(std::make_unique<vt::test::FakeSubWindowFactory>());
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(commandsOf(*m_keypad, DeviceProtocol::ClearAll) >= 1, 5000);
    m_keypad->clearReceivedCommands();
}

void TestSystemEvents::cleanup()
{
    m_window.reset();
    m_keypad.reset();
}

void TestSystemEvents::sendSleep(const QString& connectionName, bool sleeping)
{
    QDBusConnection connection = QDBusConnection::connectToBus(m_address, connectionName);
    QDBusMessage signal = QDBusMessage::createSignal(
        SystemPowerWatch::loginPath(), SystemPowerWatch::loginInterface(), QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    QVERIFY(connection.send(signal));
}

void TestSystemEvents::sendScreenSaverActive(bool active)
{
    QDBusConnection connection = QDBusConnection::connectToBus(m_address, QStringLiteral("screensaver"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
    signal << active;
    QVERIFY(connection.send(signal));
}

void TestSystemEvents::lockKeepsTheKeypadOpenWithItsScreenOff()
{
    sendScreenSaverActive(true);
    QTRY_VERIFY(m_window->isScreenLocked());
    QTRY_COMPARE(commandsOf(*m_keypad, DeviceProtocol::ScreenOff), 1);
    QCOMPARE(commandsOf(*m_keypad, DeviceProtocol::Disconnect), 1);
    QVERIFY(m_keypad->isConnected());
    QVERIFY(!m_window->isComputerSleeping());

    // Unlocking connects the attached keypads again: the open one is woken and redrawn.
    sendScreenSaverActive(false);
    QTRY_VERIFY(!m_window->isScreenLocked());
    QTRY_VERIFY(commandsOf(*m_keypad, DeviceProtocol::ClearAll) >= 1);
    QVERIFY(m_keypad->isConnected());
}

void TestSystemEvents::sleepClosesAndWakeReconnects()
{
    QSignalSpy gone(m_keypad.get(), &VirtualKeypad::disconnected);
    sendSleep(QStringLiteral("logind"), true);
    QTRY_VERIFY(m_window->isComputerSleeping());
    QTRY_COMPARE(gone.count(), 1);
    QVERIFY(!m_keypad->isConnected());

    // Waking ends the sleep and opens the keypad that stayed attached, without waiting for an unlock.
    sendSleep(QStringLiteral("logind"), false);
    QTRY_VERIFY(!m_window->isComputerSleeping());
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected(), 5000);
    QTRY_VERIFY(commandsOf(*m_keypad, DeviceProtocol::ClearAll) >= 1);

    // Plug reports are ignored while the machine sleeps.
    m_window->setComputerSleepState(true);
    m_window->handlingDeviceUnplugEvent(0x3a6e, 0x1001, QString(), false);
    QVERIFY(m_keypad->isConnected());
}

void TestSystemEvents::onlyTheLoginManagerPutsTheWindowToSleep()
{
    sendSleep(QStringLiteral("intruder"), true);
    // The login manager's own sleep takes effect well within this (see the test above); the intruder's must not.
    constexpr int longerThanASleepTakesMs = 500;
    QTest::qWait(longerThanASleepTakesMs);
    QVERIFY(!m_window->isComputerSleeping());
    QVERIFY(m_keypad->isConnected());
}

QTEST_MAIN(TestSystemEvents)
#include "tst_systemevents.moc"
