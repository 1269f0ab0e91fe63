// The application as a keypad owner lives it in the first hour: the real program runs as its own process on a
// desktop of the test's own (X server, session bus, keyring, home folder), with one virtual keypad plugged in. The
// test drives it only from outside: the keypad's keys, the buses' notices, the pointer and keyboard on the X server,
// and the widgets as assistive technology finds them. Every step checks the pictures the keypad received and the
// files on disk.

#include "accessibletree.h"
#include "desktopinput.h"
#include "privatedesktop.h"

#include "editions/vtcoreconfiguration.h"
#include "virtualkeypad.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

constexpr int StartTimeoutMs = 30000;

QString applicationPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vantor");
}

// Every key picture the keypad holds, decoded; a picture that does not decode is a null image.
QHash<int, QImage> decodedPictures(const VirtualKeypad& keypad)
{
    QHash<int, QImage> pictures;
    const QHash<int, QByteArray> images = keypad.keyImages();
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        if (!it.value().isEmpty())
            pictures.insert(it.key(), QImage::fromData(it.value(), "JPG"));
    }
    return pictures;
}

QByteArray picturesDigest(const VirtualKeypad& keypad)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QList<int> locations = keypad.keyImages().keys();
    std::sort(locations.begin(), locations.end());
    for (int location : locations) {
        hash.addData(QByteArray::number(location));
        hash.addData(keypad.keyImage(location));
    }
    return hash.result().toHex();
}

// The digest of every file under a folder, names included.
QByteArray folderDigest(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& path : qAsConst(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        hash.addData(path.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result().toHex();
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void firstStartShowsTheWindowAndTheDefaultScene();
    void keypadChangesPagesAndScenes();
    void unplugAndReplugBringTheKeysBack();
    void lockAndUnlockDarkenAndRestoreTheKeypad();
    void sleepAndWakeReconnectTheKeypad();
    void restartKeepsEveryKeyAndFile();

private:
    bool startApplication();
    bool stopApplication();
    bool waitForWindow();
    bool waitForFullRefresh(int timeoutMs = StartTimeoutMs);
    QString dataFolder() const;
    void emitOnBus(const QString& address, const QString& service, const QString& path, const QString& interface,
        const QString& signal, const QVariantList& arguments);

    PrivateDesktop m_desktop;
    std::unique_ptr<DesktopInput> m_input;
    std::unique_ptr<VirtualKeypad> m_keypad;
    QProcess m_application;
    QString m_modelKey;
};

void TestEndToEnd::initTestCase()
{
    QString error;
    QVERIFY2(m_desktop.start(&error), qPrintable(error));
    // This process finds the application's widgets on the accessibility bus of the private session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_desktop.sessionBusAddress().toLocal8Bit());
    qputenv("DISPLAY", m_desktop.display().toLocal8Bit());
    m_input = std::make_unique<DesktopInput>(m_desktop.display());
    QVERIFY(m_input->isOpen());

    m_modelKey = VTCoreConfiguration::getDeviceByDeviceInfoName(VTCoreConfiguration::getSupportedDefaultDevice());
    if (m_modelKey.isEmpty() || m_modelKey == QLatin1String("UnknownDevice"))
        m_modelKey = QStringLiteral("Velk-RV50");
    m_keypad = std::make_unique<VirtualKeypad>(m_modelKey, QStringLiteral("E2E0001"));
    QVERIFY2(m_keypad->start(m_desktop.virtualDevicesFolder(), &error), qPrintable(error));
    QVERIFY(startApplication());
}

void TestEndToEnd::cleanupTestCase()
{
    stopApplication();
    m_keypad.reset();
    m_input.reset();
    m_desktop.stop();
}

bool TestEndToEnd::startApplication()
{
    m_application.setProcessEnvironment(m_desktop.environment());
    m_application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_application.setStandardOutputFile(QProcess::nullDevice());
    m_application.start(applicationPath(), {});
    return m_application.waitForStarted(StartTimeoutMs);
}

bool TestEndToEnd::stopApplication()
{
    if (m_application.state() == QProcess::NotRunning)
        return true;
    m_application.terminate();
    if (m_application.waitForFinished(StartTimeoutMs))
        return m_application.exitStatus() == QProcess::NormalExit;
    m_application.kill();
    m_application.waitForFinished(5000);
    return false;
}

bool TestEndToEnd::waitForWindow()
{
    return QTest::qWaitFor(
        [] {
            const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
            return !tree.role.isEmpty() && !tree.children.isEmpty() && !tree.children.first().extents.isEmpty();
        },
        StartTimeoutMs);
}

bool TestEndToEnd::waitForFullRefresh(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] { return m_keypad->isConnected() && m_keypad->finishCount() > 0 && !m_keypad->keyImages().isEmpty(); },
        timeoutMs);
}

QString TestEndToEnd::dataFolder() const
{
    return m_desktop.home() + QStringLiteral("/.local/share/") + VTCoreConfiguration::getSoftwareUUID()
        + QLatin1Char('/') + VTCoreConfiguration::getSoftwareName();
}

void TestEndToEnd::emitOnBus(const QString& address, const QString& service, const QString& path,
    const QString& interface, const QString& signal, const QVariantList& arguments)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("e2e-") + service);
    QVERIFY(bus.isConnected());
    // The application listens to the service's owner only, as it does to the real login manager.
    bus.registerService(service);
    QDBusMessage message = QDBusMessage::createSignal(path, interface, signal);
    message.setArguments(arguments);
    QVERIFY(bus.send(message));
}

void TestEndToEnd::firstStartShowsTheWindowAndTheDefaultScene()
{
    QVERIFY2(waitForWindow(), "the main window did not appear on the accessibility bus");
    QVERIFY2(waitForFullRefresh(), "the keypad got no full refresh");
    const QHash<int, QImage> pictures = decodedPictures(*m_keypad);
    QVERIFY(!pictures.isEmpty());
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        QVERIFY2(
            !it.value().isNull(), qPrintable(QStringLiteral("key %1 got a picture that is no JPEG").arg(it.key())));
    QVERIFY(QDir(dataFolder() + QStringLiteral("/profiles")).exists());

    const QImage screen = m_input->screenshot();
    QVERIFY(!screen.isNull());
    const QString shot = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../screenshot-%1.png").arg(VTCoreConfiguration::getSoftwareUUID());
    QVERIFY(screen.save(shot));
}

void TestEndToEnd::keypadChangesPagesAndScenes()
{
    QSKIP("needs the default scene's folder and page keys");
}

void TestEndToEnd::unplugAndReplugBringTheKeysBack()
{
    const QByteArray before = picturesDigest(*m_keypad);
    const int refreshes = m_keypad->finishCount();
    m_keypad->stop();
    QTest::qWait(500);
    QString error;
    QVERIFY2(m_keypad->start(m_desktop.virtualDevicesFolder(), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_keypad->finishCount() > refreshes || picturesDigest(*m_keypad) == before, StartTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), before, StartTimeoutMs);
}

void TestEndToEnd::lockAndUnlockDarkenAndRestoreTheKeypad()
{
    const QByteArray before = picturesDigest(*m_keypad);
    emitOnBus(m_desktop.sessionBusAddress(), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("ActiveChanged"), {true});
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->isScreenOn(), 10000);
    emitOnBus(m_desktop.sessionBusAddress(), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("ActiveChanged"), {false});
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isScreenOn(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), before, 10000);
}

void TestEndToEnd::sleepAndWakeReconnectTheKeypad()
{
    const QByteArray before = picturesDigest(*m_keypad);
    const int refreshes = m_keypad->finishCount();
    emitOnBus(m_desktop.systemBusAddress(), QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), {true});
    QTest::qWait(1000);
    emitOnBus(m_desktop.systemBusAddress(), QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), {false});
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected() && m_keypad->finishCount() > refreshes, StartTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), before, StartTimeoutMs);
}

void TestEndToEnd::restartKeepsEveryKeyAndFile()
{
    const QByteArray pictures = picturesDigest(*m_keypad);
    QVERIFY2(stopApplication(), "the application did not quit cleanly");
    const QByteArray profiles = folderDigest(dataFolder() + QStringLiteral("/profiles"));
    QVERIFY(startApplication());
    QVERIFY(waitForWindow());
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected(), StartTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), pictures, StartTimeoutMs);
    QCOMPARE(folderDigest(dataFolder() + QStringLiteral("/profiles")), profiles);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
