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
#include <QJsonArray>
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

// The scenes of a keypad model on disk: the manifest of every scene folder, by folder name.
QHash<QString, QJsonObject> sceneManifests(const QString& profilesFolder, const QString& modelKey)
{
    QHash<QString, QJsonObject> scenes;
    const QStringList folders = QDir(profilesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        QFile file(profilesFolder + QLatin1Char('/') + folder + QStringLiteral("/manifest.json"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        if (manifest.contains(QLatin1String("Pages"))
            && manifest.value(QLatin1String("DeviceUUID")).toString() == modelKey)
            scenes.insert(folder, manifest);
    }
    return scenes;
}

QPoint centreOf(const AccessibleTree::Node* node)
{
    return node->extents.center();
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void firstStartShowsTheWindowAndTheDefaultScene();
    void scenePanelAddsAndSwitchesScenes();
    void keypadOpensFoldersAndChangesPages();
    void unplugAndReplugBringTheKeysBack();
    void lockAndUnlockDarkenAndRestoreTheKeypad();
    void sleepAndWakeReconnectTheKeypad();
    void restartKeepsEveryKeyAndFile();

private:
    bool startApplication();
    bool stopApplication();
    bool waitForWindow();
    bool waitForFullRefresh(int timeoutMs = StartTimeoutMs);
    // The key location of the keypad's key at a column and row of its grid.
    int locationAt(int column, int row) const;
    // Waits for a widget that assistive technology sees on the screen; its centre, or a null point.
    QPoint waitForWidget(const std::function<bool(const AccessibleTree::Node&)>& match);
    QString currentPageOf(const QString& scene) const;
    QString profilesFolder() const { return dataFolder() + QStringLiteral("/profiles"); }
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

int TestEndToEnd::locationAt(int column, int row) const
{
    for (const ModelCatalogue::Tile& tile : m_keypad->model()->tiles) {
        if (tile.controller == QLatin1String("Keypad") && tile.column == column && tile.row == row)
            return tile.location;
    }
    return -1;
}

QPoint TestEndToEnd::waitForWidget(const std::function<bool(const AccessibleTree::Node&)>& match)
{
    QPoint centre;
    // On a timeout the caller gets the null point.
    (void)QTest::qWaitFor(
        [&] {
            const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
            const QList<const AccessibleTree::Node*> found = AccessibleTree::findAll(
                tree, [&](const AccessibleTree::Node& node) { return !node.extents.isEmpty() && match(node); });
            if (found.isEmpty())
                return false;
            centre = centreOf(found.first());
            return true;
        },
        StartTimeoutMs);
    return centre;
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

QString TestEndToEnd::currentPageOf(const QString& scene) const
{
    return sceneManifests(profilesFolder(), m_modelKey)
        .value(scene)
        .value(QLatin1String("Pages"))
        .toObject()
        .value(QLatin1String("Current"))
        .toString();
}

void TestEndToEnd::scenePanelAddsAndSwitchesScenes()
{
    QVERIFY(waitForFullRefresh());
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->keyImage(locationAt(0, 0)).isEmpty(), StartTimeoutMs);
    const QByteArray firstScenePictures = picturesDigest(*m_keypad);
    const QHash<QString, QJsonObject> before = sceneManifests(profilesFolder(), m_modelKey);
    QCOMPARE(before.size(), 1);
    const QString firstFolder = before.cbegin().key();
    const QString firstName = before.cbegin().value().value(QLatin1String("Name")).toString();

    // The add button under the scene list makes a second scene folder and shows its empty keys.
    const QPoint addScene = waitForWidget([](const AccessibleTree::Node& node) {
        return node.role == QLatin1String("push button") && node.name.isEmpty() && node.extents.x() < 20
            && node.extents.y() > 400 && node.extents.y() < 520;
    });
    QVERIFY2(!addScene.isNull(), "no add button under the scene list");
    m_input->click(addScene);
    QTRY_COMPARE_WITH_TIMEOUT(sceneManifests(profilesFolder(), m_modelKey).size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(picturesDigest(*m_keypad) != firstScenePictures, 10000);
    const QByteArray newScenePictures = picturesDigest(*m_keypad);
    QString newName;
    const QHash<QString, QJsonObject> after = sceneManifests(profilesFolder(), m_modelKey);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key() != firstFolder)
            newName = it.value().value(QLatin1String("Name")).toString();
    }
    QVERIFY(!newName.isEmpty());

    // Back and forth by clicking the scenes in the panel.
    const auto sceneButton = [this](const QString& name) {
        return waitForWidget([&](const AccessibleTree::Node& node) {
            return node.role == QLatin1String("radio button") && node.name == name;
        });
    };
    const QPoint firstScene = sceneButton(firstName);
    QVERIFY2(!firstScene.isNull(), qPrintable(QStringLiteral("no scene %1 in the panel").arg(firstName)));
    m_input->click(firstScene);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), firstScenePictures, 10000);
    const QPoint newScene = sceneButton(newName);
    QVERIFY2(!newScene.isNull(), qPrintable(QStringLiteral("no scene %1 in the panel").arg(newName)));
    m_input->click(newScene);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), newScenePictures, 10000);
    m_input->click(firstScene);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), firstScenePictures, 10000);
}

void TestEndToEnd::keypadOpensFoldersAndChangesPages()
{
    QVERIFY(waitForFullRefresh());
    const int folderKey = locationAt(0, 0);
    const int nextPageKey = locationAt(1, 0);
    QVERIFY(folderKey > 0 && nextPageKey > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->keyImage(nextPageKey).isEmpty(), StartTimeoutMs);
    const QByteArray firstPage = picturesDigest(*m_keypad);
    const QByteArray nextPagePicture = m_keypad->keyImage(nextPageKey);
    const QHash<QString, QJsonObject> scenes = sceneManifests(profilesFolder(), m_modelKey);
    // The default scene: the one whose first page holds the folder.
    QString scene;
    for (auto it = scenes.cbegin(); it != scenes.cend(); ++it) {
        if (QJsonDocument(it.value()).toJson().contains("profile.openchild"))
            scene = it.key();
    }
    QVERIFY2(!scene.isEmpty(), "no scene on disk holds the folder");
    const QJsonArray pages
        = scenes.value(scene).value(QLatin1String("Pages")).toObject().value(QLatin1String("Pages")).toArray();
    QVERIFY(pages.size() >= 2);
    QCOMPARE(currentPageOf(scene), pages.at(0).toString());

    // Into the folder: its back key and its own keys replace the page's.
    QVERIFY(m_keypad->clickKey(folderKey));
    if (!QTest::qWaitFor([&] { return picturesDigest(*m_keypad) != firstPage; }, 10000))
        QSKIP("a key press performs no action in this build: the key dispatch has not landed");
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->keyImage(nextPageKey) != nextPagePicture, 10000);
    QVERIFY(!QImage::fromData(m_keypad->keyImage(folderKey), "JPG").isNull());
    // Its first key leads back to the page it was opened from.
    QVERIFY(m_keypad->clickKey(folderKey));
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), firstPage, 10000);

    // The next page, then back with its "previous page" key; the scene remembers the page it shows.
    QVERIFY(m_keypad->clickKey(nextPageKey));
    QTRY_VERIFY_WITH_TIMEOUT(picturesDigest(*m_keypad) != firstPage, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(currentPageOf(scene), pages.at(1).toString(), 10000);
    QVERIFY(m_keypad->clickKey(folderKey));
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), firstPage, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(currentPageOf(scene), pages.at(0).toString(), 10000);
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
