// The application as a keypad owner lives it in the first hour: the real program runs as its own process on a
// desktop of the test's own (X server, session bus, keyring, home folder), with one virtual keypad plugged in. The
// test drives it only from outside: the keypad's keys, the buses' notices, the pointer and keyboard on the X server,
// and the widgets as assistive technology finds them. Every step checks the pictures the keypad received and the
// files on disk.

#include "accessibletree.h"
#include "desktopinput.h"
#include "privatedesktop.h"
#include "recordingwindow.h"

#include "appcore/fontfallback.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/fontfamilyselectbutton.h"
#include "mainwindow/vantorstartup.h"
#include "streaming/obs/obswebsocketclient.h"
#include "support/obsstudioprocess.h"
#include "virtualkeypad.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QtTest>

#include <X11/X.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>

namespace {

constexpr int StartTimeoutMs = 30000;
// As long as a person's unplug lasts at the least: the application's device watch sees the keypad go before it
// comes back.
constexpr int UnpluggedForMs = 500;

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

// The digest of the keypad's key pictures, those at the excepted locations left out.
QByteArray picturesDigest(const VirtualKeypad& keypad, const QSet<int>& except = {})
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QList<int> locations = keypad.keyImages().keys();
    std::sort(locations.begin(), locations.end());
    for (int location : locations) {
        if (except.contains(location))
            continue;
        hash.addData(QByteArray::number(location));
        hash.addData(keypad.keyImage(location));
    }
    return hash.result().toHex();
}

// One line per key picture, "location:digest", so a comparison names the key that differs.
QStringList pictureList(const VirtualKeypad& keypad, const QSet<int>& except = {})
{
    QList<int> locations = keypad.keyImages().keys();
    std::sort(locations.begin(), locations.end());
    QStringList lines;
    for (int location : locations) {
        if (!except.contains(location))
            lines.append(QStringLiteral("%1:%2").arg(location).arg(QString::fromLatin1(
                QCryptographicHash::hash(keypad.keyImage(location), QCryptographicHash::Sha256).toHex().left(12))));
    }
    return lines;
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

// The files under a folder, logs included, that hold the bytes as they are.
QStringList filesContaining(const QString& folder, const QByteArray& bytes)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            found.append(file.fileName());
    }
    return found;
}

// Every name of the window's widgets as assistive technology reads them: the texts the window shows.
void collectTexts(const AccessibleTree::Node& node, QStringList* texts)
{
    if (!node.name.trimmed().isEmpty())
        texts->append(node.name);
    for (const AccessibleTree::Node& child : node.children)
        collectTexts(child, texts);
}

// The characters of the texts that no font in use has, one line each: the application's font and the families that
// follow it, each asked alone, so that a character only some other font of this machine has counts as missing.
QStringList missingGlyphs(const QStringList& texts)
{
    QList<QFontMetrics> fonts;
    for (const QString& family : FontFallback::familiesInUse(QApplication::font().family())) {
        QFont font(family);
        font.setStyleStrategy(QFont::NoFontMerging);
        // A family this machine lacks would be answered by another font. (Substitutes come back in lower case.)
        if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0)
            fonts.append(QFontMetrics(font));
    }
    QStringList missing;
    for (const QString& text : texts) {
        for (const uint character : text.toUcs4()) {
            if (QChar::isSpace(character) || QChar::category(character) == QChar::Other_Control)
                continue;
            const bool drawn = std::any_of(
                fonts.cbegin(), fonts.cend(), [&](const QFontMetrics& font) { return font.inFontUcs4(character); });
            if (!drawn)
                missing.append(QStringLiteral("U+%1 in \"%2\"").arg(character, 4, 16, QLatin1Char('0')).arg(text));
        }
    }
    missing.removeDuplicates();
    return missing;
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
    void hotkeyActionDroppedAndCapturedReachesAWindow();
    void passwordActionTypesItsTextAndStoresItNowhere();
    void multiActionMadeInTheEditorRunsFromTheKeypad();
    void installedPluginOffersItsActionAndInspector();
    void unplugAndReplugBringTheKeysBack();
    void lockAndUnlockDarkenAndRestoreTheKeypad();
    void sleepAndWakeReconnectTheKeypad();
    void settingsWindowKeepsTheScreenOffChoice();
    void restartKeepsEveryKeyAndFile();
    // Its connection window stays open over the window's top left, so it comes after the steps that click there.
    void obsSceneKeyConnectsFromTheInspectorAndSwitchesOBS();
    void chineseWindowHasAGlyphForEveryText();

private:
    // Fails the test, naming them, when a text of the window has a character no font in use can draw.
    void checkGlyphsOfTheWindow(const QString& language);
    bool startApplication();
    bool stopApplication();
    bool waitForWindow();
    bool waitForFullRefresh(int timeoutMs = StartTimeoutMs);
    // The key location of the keypad's key at a column and row of its grid.
    int locationAt(int column, int row) const;
    // Waits for a widget that assistive technology sees on the screen; its centre, or a null point.
    QPoint waitForWidget(const std::function<bool(const AccessibleTree::Node&)>& match, int timeoutMs = StartTimeoutMs);
    QString currentPageOf(const QString& scene) const;
    // The key tiles of the canvas in the keypad's grid order (row by row), as the screen shows them.
    QList<QRect> keyTiles() const;
    // Drags a catalogue row (its category opened first) onto the tile of a key; false when the row is not found.
    // Drops a catalogue action on a key of the shown page until the key holds the action of that UUID; false when
    // the row or key is not found.
    bool dropActionOnKey(const QString& category, const QString& action, int column, int row, const QString& uuid);
    // Drags a catalogue row (its category opened first) to a point of the screen; false when the row is not found.
    bool dragAction(const QString& category, const QString& action, const QPoint& target);
    // The same drag, made again while dropped() does not become true after it (a few times at most).
    bool dragActionUntil(
        const QString& category, const QString& action, const QPoint& target, const std::function<bool()>& dropped);
    // The action stored at a column and row of the shown page of the default scene.
    QJsonObject storedAction(int column, int row) const;
    QString profilesFolder() const { return dataFolder() + QStringLiteral("/profiles"); }
    QString dataFolder() const;
    void emitOnBus(const QString& address, const QString& service, const QString& path, const QString& interface,
        const QString& signal, const QVariantList& arguments);

    PrivateDesktop m_desktop;
    std::unique_ptr<DesktopInput> m_input;
    std::unique_ptr<VirtualKeypad> m_keypad;
    QProcess m_application;
    QString m_modelKey;
    // The key whose title and picture the plugin set while running; a new run shows what is stored until the
    // plugin sets them again.
    QSet<int> m_pluginDrawnKeys;
};

void TestEndToEnd::initTestCase()
{
    QString error;
    QVERIFY2(m_desktop.start(&error), qPrintable(error));
    // The fonts the application sets up, so the texts it shows can be checked against them.
    QApplication::setFont(VantorStartup::setUpFonts());
    // This process finds the application's widgets on the accessibility bus of the private session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_desktop.sessionBusAddress().toLocal8Bit());
    qputenv("DISPLAY", m_desktop.display().toLocal8Bit());
    m_input = std::make_unique<DesktopInput>(m_desktop.display());
    QVERIFY(m_input->isOpen());

    // The keypad scripts/run starts when none is attached.
    m_modelKey = VirtualKeypad::defaultModel();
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
    PrivateDesktop::endWithTest(&m_application);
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

QPoint TestEndToEnd::waitForWidget(const std::function<bool(const AccessibleTree::Node&)>& match, int timeoutMs)
{
    QPoint centre;
    const bool appeared = QTest::qWaitFor(
        [&] {
            const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
            const QList<const AccessibleTree::Node*> found = AccessibleTree::findAll(
                tree, [&](const AccessibleTree::Node& node) { return !node.extents.isEmpty() && match(node); });
            if (found.isEmpty())
                return false;
            centre = centreOf(found.first());
            return true;
        },
        timeoutMs);
    return appeared ? centre : QPoint();
}

QList<QRect> TestEndToEnd::keyTiles() const
{
    const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
    // The tiles are the square pictures in the canvas, the first widget right of the scene panel.
    const QList<const AccessibleTree::Node*> found = AccessibleTree::findAll(
        tree, [](const AccessibleTree::Node& node) {
            return (node.role == QLatin1String("label") || node.role == QLatin1String("image"))
                && node.extents.width() > 40 && node.extents.width() == node.extents.height() && node.extents.x() > 200;
        });
    QList<QRect> tiles;
    for (const AccessibleTree::Node* node : found)
        tiles.append(node->extents);
    std::sort(tiles.begin(), tiles.end(),
        [](const QRect& a, const QRect& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return tiles;
}

bool TestEndToEnd::dragAction(const QString& category, const QString& action, const QPoint& target)
{
    // A category and one of its actions may bear the same name; the action's row is the other one.
    const auto cell = [this](const QString& name, const QPoint& other) {
        return waitForWidget([&](const AccessibleTree::Node& node) {
            return node.role == QLatin1String("table cell") && node.name == name && centreOf(&node) != other;
        });
    };
    const QPoint categoryRow = cell(category, QPoint());
    if (categoryRow.isNull())
        return false;
    const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
    const QList<const AccessibleTree::Node*> shown
        = AccessibleTree::findAll(tree, [&](const AccessibleTree::Node& node) {
              return node.role == QLatin1String("table cell") && node.name == action && !node.extents.isEmpty()
                  && centreOf(&node) != categoryRow;
          });
    if (shown.isEmpty())
        m_input->click(categoryRow);
    const QPoint actionRow = cell(action, categoryRow);
    if (actionRow.isNull())
        return false;
    m_input->drag(actionRow, target);
    return true;
}

bool TestEndToEnd::dragActionUntil(
    const QString& category, const QString& action, const QPoint& target, const std::function<bool()>& dropped)
{
    // A drop counts only once the drop target has answered the drag's last position, which the application does in
    // its own time, out of the test's sight: on a loaded machine the release can come first and the drop is refused.
    // The user then drags again, and so does the test, until the drop has taken effect.
    constexpr int Attempts = 3;
    constexpr int DropTakesEffectMs = 15000;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (!dragAction(category, action, target))
            return false;
        if (QTest::qWaitFor(dropped, DropTakesEffectMs))
            break;
        qWarning().noquote() << "the drop of" << action << "took no effect; dragging it again";
    }
    return true;
}

bool TestEndToEnd::dropActionOnKey(
    const QString& category, const QString& action, int column, int row, const QString& uuid)
{
    const QList<QRect> tiles = keyTiles();
    const int index = row * m_keypad->model()->columns + column;
    if (index >= tiles.size())
        return false;
    return dragActionUntil(category, action, tiles.at(index).center(),
        [&] { return storedAction(column, row).value(QLatin1String("UUID")).toString() == uuid; });
}

QJsonObject TestEndToEnd::storedAction(int column, int row) const
{
    const QHash<QString, QJsonObject> scenes = sceneManifests(profilesFolder(), m_modelKey);
    for (auto it = scenes.cbegin(); it != scenes.cend(); ++it) {
        if (QJsonDocument(it.value()).toJson().contains("profile.openchild"))
            return it.value()
                .value(QLatin1String("Actions"))
                .toObject()
                .value(QStringLiteral("%1,%2").arg(column).arg(row))
                .toObject();
    }
    return {};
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

    // The picture of the main window alone, as the screen shows it.
    const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
    QVERIFY(!tree.children.isEmpty());
    const QRect window = tree.children.first().extents;
    const QImage screen = m_input->screenshot();
    QVERIFY(!screen.isNull());
    QVERIFY(screen.rect().contains(window));
    const QString shot = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../screenshot-%1.png").arg(VTCoreConfiguration::getSoftwareUUID());
    QVERIFY(screen.copy(window).save(shot));
    checkGlyphsOfTheWindow(QStringLiteral("English"));
}

void TestEndToEnd::checkGlyphsOfTheWindow(const QString& language)
{
    QStringList texts;
    collectTexts(AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName()), &texts);
    QVERIFY2(texts.size() > 10, qPrintable(texts.join(QLatin1Char('|'))));
    const QStringList missing = missingGlyphs(texts);
    QVERIFY2(missing.isEmpty(),
        qPrintable(QStringLiteral("%1 window, fonts %2: no glyph for %3")
                       .arg(language, FontFallback::familiesInUse(QApplication::font().family()).join(", "),
                           missing.join(QStringLiteral(", ")))));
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
    QTRY_VERIFY_WITH_TIMEOUT(picturesDigest(*m_keypad) != firstPage, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->keyImage(nextPageKey) != nextPagePicture, 10000);
    // The keys were cleared first; the back key's picture comes with the folder's own.
    QTRY_VERIFY_WITH_TIMEOUT(!QImage::fromData(m_keypad->keyImage(folderKey), "JPG").isNull(), 10000);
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

void TestEndToEnd::hotkeyActionDroppedAndCapturedReachesAWindow()
{
    QVERIFY(waitForFullRefresh());
    const int location = locationAt(4, 0);
    QVERIFY(m_keypad->keyImage(location).isEmpty());
    QVERIFY2(dropActionOnKey(QStringLiteral("Toolbox"), QStringLiteral("Hotkey"), 4, 0,
                 QStringLiteral("com.corvel.vantor.system.hotkey")),
        "no Hotkey row in the catalogue");
    QTRY_COMPARE_WITH_TIMEOUT(storedAction(4, 0).value(QLatin1String("UUID")).toString(),
        QStringLiteral("com.corvel.vantor.system.hotkey"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QImage::fromData(m_keypad->keyImage(location), "JPG").isNull(), 10000);

    // The inspector's hotkey field takes the chord the user presses.
    const QPoint field = waitForWidget([](const AccessibleTree::Node& node) {
        return node.role == QLatin1String("push button")
            && node.name == QLatin1String("Click To Assign Via Keyboard Input");
    });
    QVERIFY2(!field.isNull(), "the inspector shows no hotkey field");
    m_input->click(field);
    m_input->chord({XK_Control_L, XK_Shift_L, XK_k});
    const auto storedHotkey = [this] {
        return storedAction(4, 0)
            .value(QLatin1String("Settings"))
            .toObject()
            .value(QLatin1String("Hotkeys"))
            .toArray()
            .first()
            .toObject();
    };
    // The record is written as the keys go down; it is whole once the letter is in, and the field shows the chord.
    QTRY_VERIFY_WITH_TIMEOUT(storedHotkey().value(QLatin1String("VKeyCode")).toInt(-1) > 0, 10000);
    QVERIFY2(
        storedHotkey().value(QLatin1String("KeyCtrl")).toBool(), QJsonDocument(storedHotkey()).toJson().constData());
    QVERIFY(storedHotkey().value(QLatin1String("KeyShift")).toBool());
    QVERIFY(!storedHotkey().value(QLatin1String("KeyOption")).toBool());
    QVERIFY(!waitForWidget([](const AccessibleTree::Node& node) {
        return node.role == QLatin1String("push button") && node.name.endsWith(QLatin1String(" K"));
    }).isNull());

    // The key on the keypad plays the chord into whatever window has the focus.
    RecordingWindow window(m_desktop.display());
    QVERIFY(window.isOpen());
    window.focus();
    QVERIFY(m_keypad->clickKey(location));
    const auto chordArrived = [&window] {
        const QList<RecordingWindow::Key> keys = window.keys();
        return std::any_of(keys.cbegin(), keys.cend(), [](const RecordingWindow::Key& key) {
            return key.pressed && key.keysym == XK_k && (key.modifiers & ControlMask) && (key.modifiers & ShiftMask);
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(chordArrived(), 10000);
    // Every key of the chord is let go again.
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(window.keys().cbegin(), window.keys().cend(),
                                 [](const RecordingWindow::Key& key) { return key.pressed; })
            == std::count_if(window.keys().cbegin(), window.keys().cend(),
                [](const RecordingWindow::Key& key) { return !key.pressed; }),
        5000);
}

void TestEndToEnd::passwordActionTypesItsTextAndStoresItNowhere()
{
    QVERIFY(waitForFullRefresh());
    const int location = locationAt(0, 1);
    QVERIFY(m_keypad->keyImage(location).isEmpty());
    QVERIFY2(dropActionOnKey(QStringLiteral("Toolbox"), QStringLiteral("Password"), 0, 1,
                 QStringLiteral("com.corvel.vantor.system.password")),
        "no Password row in the catalogue");
    QTRY_COMPARE_WITH_TIMEOUT(storedAction(0, 1).value(QLatin1String("UUID")).toString(),
        QStringLiteral("com.corvel.vantor.system.password"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QImage::fromData(m_keypad->keyImage(location), "JPG").isNull(), 10000);

    // The inspector's masked field takes the password; assistive technology knows it as a password text.
    const QPoint field = waitForWidget(
        [](const AccessibleTree::Node& node) {
            return node.role == QLatin1String("password text") && node.extents.x() > 200 && node.extents.x() < 860;
        },
        5000);
    if (field.isNull())
        QSKIP("the inspector shows no text field for the password action in this build");
    const QString password = QStringLiteral("Qx7vB2mWz9");
    m_input->click(field);
    m_input->typeText(password);
    // The field gives the text up when it loses the focus.
    const QJsonValue dropped = storedAction(0, 1).value(QLatin1String("Settings"));
    m_input->click(keyTiles().value(m_keypad->model()->columns).center());
    // The scene file is written when the settings change; a password kept only in the keychain leaves it as it is.
    // Either way, the check below holds: no file may carry the password.
    static_cast<void>(
        QTest::qWaitFor([&] { return storedAction(0, 1).value(QLatin1String("Settings")) != dropped; }, 3000));
    QCOMPARE(filesContaining(m_desktop.home(), password.toUtf8()), QStringList());

    RecordingWindow window(m_desktop.display());
    QVERIFY(window.isOpen());
    window.focus();
    QVERIFY(m_keypad->clickKey(location));
    QTRY_COMPARE_WITH_TIMEOUT(window.typedText(), password, 10000);
    QCOMPARE(filesContaining(m_desktop.home(), password.toUtf8()), QStringList());
}

void TestEndToEnd::multiActionMadeInTheEditorRunsFromTheKeypad()
{
    QVERIFY(waitForFullRefresh());
    const int column = 3;
    const int row = 1;
    const int location = locationAt(column, row);
    QVERIFY(m_keypad->keyImage(location).isEmpty());
    QVERIFY2(dropActionOnKey(QStringLiteral("Multi Action"), QStringLiteral("Multi Action"), column, row,
                 QStringLiteral("com.corvel.vantor.multiactions.routine")),
        "no Multi Action row in the catalogue");
    QTRY_COMPARE_WITH_TIMEOUT(storedAction(column, row).value(QLatin1String("UUID")).toString(),
        QStringLiteral("com.corvel.vantor.multiactions.routine"), 10000);

    // A double click on the key opens the editor in place of the keys.
    m_input->doubleClick(keyTiles().value(row * m_keypad->model()->columns + column).center());
    const QPoint back = waitForWidget([](const AccessibleTree::Node& node) {
        return node.role == QLatin1String("push button") && node.name == QLatin1String("Multi Action");
    });
    QVERIFY2(!back.isNull(), "the editor shows no back button");
    QRect list;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
            const QList<const AccessibleTree::Node*> lists
                = AccessibleTree::findAll(tree, [](const AccessibleTree::Node& node) {
                      return node.role == QLatin1String("list") && node.extents.width() > 300 && node.extents.x() > 200;
                  });
            if (!lists.isEmpty())
                list = lists.first()->extents;
            return !lists.isEmpty();
        },
        10000));

    // Two texts dragged in, each typed into the inspector while it is the current item.
    // The item's text field lies below the title field of the inspector.
    const auto textField = [] {
        QPoint lowest;
        const bool found = QTest::qWaitFor(
            [&] {
                const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
                const QList<const AccessibleTree::Node*> fields
                    = AccessibleTree::findAll(tree, [](const AccessibleTree::Node& node) {
                          return node.role == QLatin1String("text") && node.extents.x() > 200 && node.extents.x() < 860
                              && !node.extents.isEmpty();
                      });
                for (const AccessibleTree::Node* field : fields) {
                    if (lowest.isNull() || centreOf(field).y() > lowest.y())
                        lowest = centreOf(field);
                }
                return fields.size() >= 2;
            },
            5000);
        return found ? lowest : QPoint();
    };
    const auto items
        = [this, column, row] { return storedAction(column, row).value(QLatin1String("Actions")).toArray(); };
    for (const QString& text : {QStringLiteral("m"), QStringLiteral("q")}) {
        const int before = int(items().size());
        QVERIFY(dragActionUntil(QStringLiteral("Toolbox"), QStringLiteral("Text"), list.center(),
            [&] { return int(items().size()) > before; }));
        QTRY_COMPARE_WITH_TIMEOUT(int(items().size()), before + 1, 10000);
        const QPoint field = textField();
        QVERIFY2(!field.isNull(), "the inspector shows no text field for the item");
        m_input->click(field);
        m_input->typeText(text);
        QTRY_COMPARE_WITH_TIMEOUT(
            items().last().toObject().value("Settings").toObject().value("pastedText").toString(), text, 10000);
    }
    QCOMPARE(items().size(), 2);

    // The first item waits 600 ms before the next one.
    m_input->click(QPoint(list.center().x(), list.top() + 20));
    // The places, not the nodes: the nodes belong to a snapshot that is gone when the lambda returns.
    const auto spinBoxes = [] {
        const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
        QList<QRect> extents;
        for (const AccessibleTree::Node* node : AccessibleTree::findAll(tree, [](const AccessibleTree::Node& node) {
                 return node.role == QLatin1String("spin button") && !node.extents.isEmpty();
             })) {
            extents.append(node->extents);
        }
        return extents;
    };
    QVERIFY2(QTest::qWaitFor([&] { return spinBoxes().size() >= 2; }, 5000), "the delays editor is not shown");
    m_input->doubleClick(spinBoxes().at(1).center());
    m_input->chord({XK_Control_L, XK_a});
    m_input->typeText(QStringLiteral("600"));
    m_input->chord({XK_Return});
    QTRY_COMPARE_WITH_TIMEOUT(
        items().first().toObject().value("MultiActionDelays").toObject().value("Delay2").toInt(), 600, 10000);

    m_input->click(back);
    QTRY_VERIFY_WITH_TIMEOUT(keyTiles().size() > location, 10000);

    RecordingWindow window(m_desktop.display());
    QVERIFY(window.isOpen());
    window.focus();
    QVERIFY(m_keypad->clickKey(location));
    QTRY_COMPARE_WITH_TIMEOUT(window.typedText(), QStringLiteral("mq"), 10000);
}

void TestEndToEnd::installedPluginOffersItsActionAndInspector()
{
    // The plugin folder as a user unpacks it into the plugins folder; the application reads that folder at start.
    QVERIFY(waitForWindow());
    QVERIFY2(stopApplication(), "the application did not quit cleanly");
    const QString target = dataFolder() + QStringLiteral("/plugins/com.example.endtoend.vtPlugin");
    QVERIFY(QDir().mkpath(target + QStringLiteral("/bin")));
    const QString fixture = QStringLiteral(VT_ENDTOEND_SOURCE_DIR "/com.example.endtoend.vtPlugin");
    for (const QString& file : {QStringLiteral("manifest.json"), QStringLiteral("inspector.html")})
        QVERIFY(QFile::copy(fixture + QLatin1Char('/') + file, target + QLatin1Char('/') + file));
    // The script is the plugin tests' Node.js fixture, in the mode this manifest names.
    QVERIFY(QFile::copy(QStringLiteral(VT_TEST_DATA_DIR "/plugins/com.example.node.vtPlugin/bin/plugin.js"),
        target + QStringLiteral("/bin/plugin.js")));
    QVERIFY(startApplication());
    QVERIFY(waitForWindow());
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected() && !m_keypad->keyImages().isEmpty(), StartTimeoutMs);

    const int location = locationAt(1, 1);
    QVERIFY(m_keypad->keyImage(location).isEmpty());
    QVERIFY2(dropActionOnKey(QStringLiteral("End To End"), QStringLiteral("Echo"), 1, 1,
                 QStringLiteral("com.example.endtoend.echo")),
        "the plugin's action is not in the catalogue");
    QTRY_COMPARE_WITH_TIMEOUT(
        storedAction(1, 1).value(QLatin1String("UUID")).toString(), QStringLiteral("com.example.endtoend.echo"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QImage::fromData(m_keypad->keyImage(location), "JPG").isNull(), 10000);

    // The inspector page opens for the dropped key and stores the setting it sends.
    const auto chosen = [this] {
        return storedAction(1, 1).value(QLatin1String("Settings")).toObject().value(QLatin1String("chosen")).toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(chosen(), QStringLiteral("by the inspector"), StartTimeoutMs);

    // The plugin answers the key's press with a new title and picture, which the keypad shows.
    const QByteArray dropped = m_keypad->keyImage(location);
    m_pluginDrawnKeys.insert(location);
    QVERIFY(m_keypad->clickKey(location));
    // The title and the picture arrive as two updates: wait for the picture itself, so that the key has settled
    // (the replug test compares against it).
    const auto middleOfTheKey = [this, location] {
        const QImage picture = QImage::fromData(m_keypad->keyImage(location), "JPG");
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 3);
    };
    // The red of the plugin's picture fills the middle of the key.
    const auto isRed = [](const QColor& colour) {
        return colour.isValid() && colour.red() > 180 && colour.green() < 80 && colour.blue() < 80;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(isRed(middleOfTheKey()), qPrintable(middleOfTheKey().name()), 10000);
    QVERIFY(m_keypad->keyImage(location) != dropped);
}

void TestEndToEnd::obsSceneKeyConnectsFromTheInspectorAndSwitchesOBS()
{
    // A real OBS Studio with a second scene; the test watches it with a client of its own.
    const QString password = OBSWebSocketClient::createMessageUUID();
    vt::test::OBSStudioProcess obs;
    QString message;
    const vt::test::OBSStudioProcess::Outcome outcome = obs.start(password, &message);
    if (outcome == vt::test::OBSStudioProcess::Outcome::CannotRun)
        QSKIP(qPrintable(message));
    QVERIFY2(outcome == vt::test::OBSStudioProcess::Outcome::Started, qPrintable(message));
    OBSWebSocketClient observer;
    observer.setWebSocketServerHost(QStringLiteral("127.0.0.1"));
    observer.setWebSocketServerPort(obs.port());
    observer.setWebSocketServerPassword(password);
    QSignalSpy ready(&observer, &OBSWebSocketClient::sigHelloFinished);
    observer.connectToOBSStudioWebSocketServer();
    QVERIFY(ready.wait(StartTimeoutMs));
    QSignalSpy programScene(&observer, &OBSWebSocketClient::sigCurrentProgramSceneChanged);
    observer.createScene(QStringLiteral("Second"), QString());

    QVERIFY(waitForFullRefresh());
    QVERIFY2(dropActionOnKey(QStringLiteral("OBS Studio"), QStringLiteral("Scene"), 2, 1,
                 QStringLiteral("com.corvel.vantor.obsstudio.scene")),
        "no OBS Studio Scene row in the catalogue");
    QTRY_COMPARE_WITH_TIMEOUT(storedAction(2, 1).value(QLatin1String("UUID")).toString(),
        QStringLiteral("com.corvel.vantor.obsstudio.scene"), 10000);

    // Nothing is stored yet, so the key's page opens the connection window: the user gives port and password.
    const auto field = [this](const char* role, const char* name) {
        return waitForWidget([&](const AccessibleTree::Node& node) {
            return node.role == QLatin1String(role) && node.name == QLatin1String(name);
        });
    };
    const QPoint port = field("text", "Server Port");
    QVERIFY2(!port.isNull(), "no connection window with a port field");
    m_input->click(port);
    m_input->chord({XK_Control_L, XK_a});
    m_input->typeText(QString::number(obs.port()));
    const QPoint secret = field("password text", "Server Password");
    QVERIFY(!secret.isNull());
    m_input->click(secret);
    m_input->typeText(password);
    const QPoint connect = field("push button", "Connect");
    QVERIFY(!connect.isNull());
    m_input->click(connect);
    QVERIFY2(!field("push button", "Disconnect").isNull(), "the window does not show the connection");

    // The key's page lists OBS's scenes once connected; the choice is stored with the key.
    const QPoint scenes = field("push button", "Scene:");
    QVERIFY2(!scenes.isNull(), "the key's page shows no scene drop-down");
    m_input->click(scenes);
    // The menu lists OBS's scenes in OBS's order, the newest first: the keyboard picks it.
    m_input->chord({XK_Down});
    m_input->chord({XK_Return});
    QTRY_COMPARE_WITH_TIMEOUT(
        storedAction(2, 1).value(QLatin1String("Settings")).toObject().value(QLatin1String("scene")).toString(),
        QStringLiteral("Second"), 10000);
    // The password is in the keychain only.
    QCOMPARE(filesContaining(m_desktop.home(), password.toUtf8()), QStringList());

    programScene.clear();
    QVERIFY(m_keypad->clickKey(locationAt(2, 1)));
    QTRY_VERIFY_WITH_TIMEOUT(!programScene.isEmpty(), StartTimeoutMs);
    QCOMPARE(programScene.last().first().toString(), QStringLiteral("Second"));
    observer.disconnectFromOBSStudioWebSocketServer();
    obs.stop();
}

void TestEndToEnd::unplugAndReplugBringTheKeysBack()
{
    QVERIFY(!m_keypad->keyImages().isEmpty());
    const QByteArray before = picturesDigest(*m_keypad);
    const int refreshes = m_keypad->finishCount();
    m_keypad->stop();
    // Unplugged, the keys are blank: whatever they show afterwards is what the application sent after the reconnect.
    QVERIFY(m_keypad->keyImages().isEmpty());
    // Nothing on the keypad's side tells when the application has seen the unplug, so it stays away a while.
    QTest::qWait(UnpluggedForMs);
    QString error;
    QVERIFY2(m_keypad->start(m_desktop.virtualDevicesFolder(), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->finishCount() > refreshes, StartTimeoutMs);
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
    // Going to sleep closes the keypad; waking opens it again.
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->isConnected(), 10000);
    emitOnBus(m_desktop.systemBusAddress(), QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), {false});
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected() && m_keypad->finishCount() > refreshes, StartTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(picturesDigest(*m_keypad), before, StartTimeoutMs);
}

void TestEndToEnd::settingsWindowKeepsTheScreenOffChoice()
{
    const auto widget = [this](const QString& role, const QString& name) {
        return waitForWidget(
            [&](const AccessibleTree::Node& node) { return node.role == role && node.name == name; }, 10000);
    };
    // The toolbar's buttons are 32 x 32 pictures without text; the settings button is the last of the row.
    QPoint settingButton;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const AccessibleTree::Node tree = AccessibleTree::snapshot(VTCoreConfiguration::getSoftwareName());
            if (tree.children.isEmpty())
                return false;
            const QRect window = tree.children.first().extents;
            const QList<const AccessibleTree::Node*> buttons
                = AccessibleTree::findAll(tree, [&](const AccessibleTree::Node& node) {
                      return node.role == QLatin1String("push button") && node.name.isEmpty()
                          && node.extents.size() == QSize(32, 32) && node.extents.top() < window.top() + 60;
                  });
            for (const AccessibleTree::Node* button : buttons) {
                if (settingButton.isNull() || button->extents.center().x() > settingButton.x())
                    settingButton = button->extents.center();
            }
            return !settingButton.isNull();
        },
        10000));
    QVERIFY2(!settingButton.isNull(), "no settings button in the toolbar");
    m_input->click(settingButton);
    // The tabs are checkable buttons, which assistive technology reads as check boxes.
    const QPoint deviceTab = widget(QStringLiteral("check box"), QStringLiteral("Device"));
    QVERIFY2(!deviceTab.isNull(), "the settings window shows no Device tab");
    m_input->click(deviceTab);
    const QPoint screenOff = widget(QStringLiteral("combo box"), QStringLiteral("Follow System"));
    QVERIFY2(!screenOff.isNull(), "no screen-off choice on the Device page");
    m_input->click(screenOff);
    const QPoint never = widget(QStringLiteral("list item"), QStringLiteral("Never"));
    QVERIFY2(!never.isNull(), "the screen-off choices did not open");
    m_input->click(never);

    // The choice is kept for the keypad's model, so the page shows it again after the keypad comes back.
    const QString settingsFile = dataFolder() + QStringLiteral("/config/VantorConfig.plist");
    const QString key = QStringLiteral("ScreenOffTime/") + m_modelKey;
    QTRY_COMPARE_WITH_TIMEOUT(QSettings(settingsFile, QSettings::IniFormat).value(key, -1).toLongLong(), 0LL, 10000);
    QVERIFY(m_keypad->isScreenOn());
}

void TestEndToEnd::restartKeepsEveryKeyAndFile()
{
    const QStringList pictures = pictureList(*m_keypad, m_pluginDrawnKeys);
    QVERIFY2(stopApplication(), "the application did not quit cleanly");
    // Quitting darkens the keypad, which keeps its screen off until the next start lights it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_keypad->isConnected(), StartTimeoutMs);
    QVERIFY(!m_keypad->isScreenOn());
    const QByteArray profiles = folderDigest(dataFolder() + QStringLiteral("/profiles"));
    QVERIFY(startApplication());
    QVERIFY(waitForWindow());
    QTRY_VERIFY_WITH_TIMEOUT(m_keypad->isConnected(), StartTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(pictureList(*m_keypad, m_pluginDrawnKeys), pictures, StartTimeoutMs);
    QVERIFY(m_keypad->isScreenOn());
    QCOMPARE(folderDigest(dataFolder() + QStringLiteral("/profiles")), profiles);
}

void TestEndToEnd::chineseWindowHasAGlyphForEveryText()
{
    QVERIFY2(stopApplication(), "the application did not quit cleanly");
    {
        // The language the settings window stores; 0 is simplified Chinese in every edition's list.
        QSettings settings(dataFolder() + QStringLiteral("/config/VantorConfig.plist"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("VantorLanguage/language"), 0);
    }
    QVERIFY(startApplication());
    QVERIFY(waitForWindow());
    // The window speaks the new language once a text of it has Chinese characters.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    QVERIFY(!waitForWidget([](const AccessibleTree::Node& node) { return node.name.contains(chinese); }).isNull());
    checkGlyphsOfTheWindow(QStringLiteral("Chinese"));
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
