// A touch-bar action on a key of a virtual keypad, pressed there, does its work on the desktop: the screen-lock key
// asks the desktop's screen saver, played by the test on a private bus, to lock the screen, once per press.

#include "plugins/vtpluginmanager.h"
#include "routedkeypad.h"
#include "support/fakebusservice.h"
#include "support/privatedesktopbus.h"
#include "support/testenvironment.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");
constexpr int kLocation = 2;

} // namespace

class TestTouchBarKeyPress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void screenLockKeyLocksTheScreen();

private:
    vt::test::PrivateDesktopBus m_bus;
    QTemporaryDir m_devicesFolder;
};

void TestTouchBarKeyPress::initTestCase()
{
    // The bus comes first: the device and the window listen on it from their start.
    QString error;
    QVERIFY2(m_bus.start(&error), qPrintable(error));
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", m_devicesFolder.path().toLocal8Bit());
    // The built-in actions are those of the plugins shipped with the program.
    VTPluginManager::instance()->loadPrivatePlugins();
}

void TestTouchBarKeyPress::screenLockKeyLocksTheScreen()
{
    vt::test::FakeBusService screenSaver(
        m_bus.address(), QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"));
    QVERIFY(screenSaver.isRegistered());
    vt::test::RoutedKeypad routed(kModel, QStringLiteral("T1"), m_devicesFolder.path());
    QVERIFY(routed.isOpen());
    VirtualKeypad& keypad = routed.keypad;
    VTActionCanvasLabel* key = routed.key(kLocation);
    QVERIFY(key);
    vt::test::RoutedKeypad::place(key, QStringLiteral("com.corvel.vantor.touchbar.screenlock"), "Lock Screen");

    QVERIFY(keypad.clickKey(kLocation));
    QTRY_COMPARE(screenSaver.trace(), QStringLiteral("org.freedesktop.ScreenSaver.Lock()"));
    QVERIFY(keypad.clickKey(kLocation));
    QTRY_COMPARE(
        screenSaver.trace(), QStringLiteral("org.freedesktop.ScreenSaver.Lock() org.freedesktop.ScreenSaver.Lock()"));
}

QTEST_MAIN(TestTouchBarKeyPress)
#include "tst_touchbarkeypress.moc"
