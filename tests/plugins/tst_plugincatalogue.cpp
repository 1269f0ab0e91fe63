/*
 * Exercises VTPluginManager against real folders on disk: the catalogue of built-in and installed
 * plugins, the lookup of actions by UUID, the availability of an action on a device model, and the
 * registry of plugin and inspector entries. The tests share one manager instance and one plugins
 * folder, so what a test installs or registers stays for the later ones unless it is taken away
 * again. Small helpers build the manifests, store cache and registry entries, and a recording host
 * service shows what the manager reports. The last test compares the launch information with an
 * exact JSON text.
 */
#include "plugins/pluginhostservices.h"
#include "plugins/pluginlaunchinfo.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "support/creationtime.h"
#include "support/installedplugins.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <QWebSocket>

using vt::test::installActionPlugin;
using vt::test::installPlugin;

namespace {

// Builds a manifest with a single action. Without a name, the manifest takes the UUID as its Name
// while the action's own Name stays empty.
QJsonObject actionManifest(const QString& uuid, const QString& name = QString())
{
    return QJsonObject {
        {"Actions", QJsonArray {QJsonObject {{"UUID", uuid}, {"Name", name}}}}, {"Name", name.isEmpty() ? uuid : name}};
}

// QVERIFY returns from the function it stands in, so a failed write marks the test as failed but
// the caller still goes on. An empty array leaves the cache without an entry for any plugin.
void writeStoreCache(const QJsonArray& plugins)
{
    QVERIFY(vt::test::writeStoreCacheFile(plugins));
}

// Makes an entry as for a plugin started from folderPath, without setting a process, view or
// socket; a test that needs one adds it to the returned value before registering it.
PluginCode runningEntry(const QString& identifier, const QString& folderPath, const QString& codeFile)
{
    PluginCode code;
    code.uuid = identifier;
    // The last component of the path: a folder ending in /x.vtPlugin gives x.vtPlugin. A trailing
    // slash would give an empty name, so callers pass the path without one.
    code.folderName = QFileInfo(folderPath).fileName();
    code.pluginPath = folderPath;
    code.codePath = QDir::toNativeSeparators(QDir(folderPath).filePath(codeFile));
    return code;
}

// Keeps the identifiers the manager asks to stop monitoring, in order of the calls, so that a test
// can check which entries were given up and how often.
class MonitorWatch : public PluginHostServices
{
public:
    void removeMonitorApplication(const QString& identifier) override { removed.append(identifier); }
    QStringList removed;
};

} // namespace

// Qt Test runs the slots in the order they are declared, so moving a declaration changes what the
// shared manager has already read when a test starts. A slot ending in _data supplies the rows of
// the test it is named after.
class TstPluginCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFoldersLoadOldestFirst();
    void builtInFolderNames_data();
    void builtInFolderNames();
    void shippedCatalogueListsEveryAction_data();
    void shippedCatalogueListsEveryAction();
    void shippedPicturesLoad();
    void lookupPrecedence();
    void reloadedFolderReplacesItsManifest();
    void pluginRemoved_data();
    void pluginRemoved();
    void availabilityFollowsChanges();
    void identifiers();
    void registryBindsAndFinds();
    void folderLookupComparesWholeComponents();
    void lostConnections();
    void monitoredApplications();
    void prepareInfo_data();
    void prepareInfo();

private:
    // Registered by pointer in initTestCase, so it is a member and lives through all the tests. A
    // test that checks the list clears it first.
    MonitorWatch m_monitor;
};

void TstPluginCatalogue::initTestCase()
{
    vt::test::prepareTestEnvironment();
    PluginHostServices::setInstance(&m_monitor);
}

// Runs first: the installed catalogue is read once per run.
void TstPluginCatalogue::installedFoldersLoadOldestFirst()
{
    const QString root = Utilities::getVantorPluginsPath();
    QDir().mkpath(root);
    QDateTime previousBirth;
    // The names are picked so that creation order differs from an alphabetical one, with or
    // without regard to letter case: zeta is made before Alpha.
    for (const QString name : {"zeta.vtPlugin", "Alpha.vtPlugin", "broken.vtPlugin", "notaplugin"}) {
        // Each folder is created strictly later than the one before, however coarse the file system's clock.
        const QString folder = QDir(root).filePath(name);
        QVERIFY(vt::test::waitForLaterCreationTime(root, previousBirth));
        QVERIFY(QDir().mkpath(folder));
        // Read back from the file system rather than taken from the clock, since it is the
        // recorded time that the next folder has to exceed.
        previousBirth = QFileInfo(folder).birthTime();
        QFile file(QDir(root).filePath(name + QStringLiteral("/manifest.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only broken.vtPlugin gets text that does not parse. The folder notaplugin receives a
        // valid manifest, so its missing suffix is the one reason left for leaving it out.
        file.write(QString(name) == QLatin1String("broken.vtPlugin")
                ? QByteArray("{ not json")
                : QJsonDocument(actionManifest(QStringLiteral("order.") + name)).toJson());
    }
    if (!QFileInfo(QDir(root).filePath("zeta.vtPlugin")).birthTime().isValid())
        QSKIP("This file system keeps no creation times");

    VTPluginManager* manager = VTPluginManager::instance();
    const auto catalogue = manager->getThirdPartyPluginsData();
    QStringList names;
    for (const auto& plugin : catalogue)
        names.append(plugin.first);
    // Created first, listed first, whatever the names say; a manifest that does not parse and a folder without the
    // suffix are left out.
    QCOMPARE(names, (QStringList {"zeta.vtPlugin", "Alpha.vtPlugin"}));
    // Asking a second time must give the same two entries, not append them again.
    QCOMPARE(manager->getThirdPartyPluginsData().size(), 2);
}

// A built-in folder name is expected to be recognised behind a prefix and with the suffix doubled,
// but not with a further extension after it. Letter case counts in the name as well as in the
// suffix.
void TstPluginCatalogue::builtInFolderNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("taken");
    QTest::newRow("listed") << "com.corvel.vantor.page.vtPlugin" << true;
    QTest::newRow("with a prefix") << "my.com.corvel.vantor.page.vtPlugin" << true;
    QTest::newRow("with a second suffix") << "com.corvel.vantor.page.vtPlugin.vtPlugin" << true;
    QTest::newRow("other letter case") << "com.corvel.vantor.Page.vtPlugin" << false;
    QTest::newRow("suffix in other case") << "com.corvel.vantor.page.VTPlugin" << false;
    QTest::newRow("further extension") << "com.corvel.vantor.page.vtPlugin.bak" << false;
    // This is the UUID of a built-in action with the suffix added, but no built-in folder: the
    // action belongs to the system.hotkey folder. Action names alone therefore do not reserve a
    // folder name.
    QTest::newRow("not listed") << "com.corvel.vantor.system.super.hotkey.vtPlugin" << false;
    QTest::newRow("last of the list") << "com.corvel.vantor.plain.text.vtPlugin" << true;
}

void TstPluginCatalogue::builtInFolderNames()
{
    QFETCH(QString, folder);
    QFETCH(bool, taken);
    QCOMPARE(VTPluginManager::isPrivatePluginFolderName(folder), taken);
}

void TstPluginCatalogue::shippedCatalogueListsEveryAction_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("uuids");
    const QString p = QStringLiteral("com.corvel.vantor.");
    // Expands the short names: page.next becomes com.corvel.vantor.page.next, while a name that
    // already starts with com. is taken as a complete UUID. The folder gets the same prefix and
    // the .vtPlugin suffix.
    const auto row = [&](const QString& folder, const QStringList& suffixes) {
        QStringList uuids;
        for (const QString& suffix : suffixes)
            uuids.append(suffix.startsWith(QLatin1String("com.")) ? suffix : p + suffix);
        QTest::newRow(qPrintable(folder)) << p + folder + QStringLiteral(".vtPlugin") << uuids;
    };
    row("profile.backtoparent", {"profile.backtoparent"});
    row("profile.openchild", {"profile.openchild"});
    row("profile.rotate", {"profile.rotate"});
    row("page", {"page.previous", "page.next", "page.goto", "page.change", "page.indicator"});
    row("device.brightness", {"device.brightness"});
    row("quickcontrol",
        {"quickcontrol.microphone", "quickcontrol.sleep", "hotkey.quickcontrol.switchscreen",
            "hotkey.quickcontrol.speechrecognition", "hotkey.quickcontrol.displaydesktop", "hotkey.quickcontrol.mute",
            "hotkey.quickcontrol.volumedown", "hotkey.quickcontrol.volumeup"});
    row("quicktool",
        {"quicktool.calculator", "quicktool.controlpanel", "quicktool.mail", "quicktool.music", "quicktool.homepage",
            "hotkey.quicktool.emoticons", "hotkey.quicktool.notification", "hotkey.quicktool.taskmanager"});
    row("browser",
        {"hotkey.browser.back", "hotkey.browser.forward", "hotkey.browser.refresh", "hotkey.browser.collect"});
    row("soundboard", {"soundboard.playaudio", "soundboard.stopaudioplay"});
    // The UUIDs of one folder need not start with the folder's name, and here one even has another
    // vendor prefix. A folder can thus not be worked out from a UUID; the lookup has to go through
    // the manifests.
    row("system.hotkey",
        {"system.hotkey", "hotkey", "super.hotkey", "system.super.hotkey", "com.quenby.vantor.knob.hotkey",
            "hardware.system.hotkey"});
    row("system.KnobOperatingGroup", {"system.KnobOperatingGroup"});
    row("system.hotkeySwitch", {"system.hotkeySwitch"});
    row("system.multimedia", {"system.multimedia", "system.volume"});
    row("system.open", {"system.open"});
    row("system.password", {"system.password", "hardware.system.password"});
    row("system.text", {"system.text", "hardware.system.text"});
    row("system.website", {"system.website"});
    row("mouse.event", {"mouse.event"});
    row("multiactions", {"multiactions.routine", "multiactions.random", "multiactions.delay"});
    QStringList touchbar;
    for (const char* name : {"dispatchcenter", "focusonsearch", "siri", "notificationcenter", "dndmode", "screenshot",
             "dictation", "inputmethod", "launchpad", "showdesktop", "desktopsaver", "screenlock", "sleep",
             "increasescreenbrightness", "decreasescreenbrightness", "previoustrack", "fastrewind", "playpause",
             "fastforward", "nexttrack", "volumeup", "volumedown", "mute", "volume", "screen.brightness"})
        touchbar.append(QStringLiteral("touchbar.") + QLatin1String(name));
    row("touchbar", touchbar);
    QStringList obs;
    for (const char* name : {"record", "stream", "virtualcamera", "scene", "source", "mixeraudio", "studiomode",
             "screenshot", "transition", "shortcutup", "shortcutdn"})
        obs.append(QStringLiteral("obsstudio.") + QLatin1String(name));
    row("obsstudio", obs);
    row("vmix", {"vmix.shortcut"});
    row("youtube", {"youtube.chatmessage", "youtube.viewers"});
    row("network", {"network.udp"});
    row("plain.text", {"plain.text"});
}

void TstPluginCatalogue::shippedCatalogueListsEveryAction()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, uuids);
    VTPluginManager* manager = VTPluginManager::instance();
    // One folder for each of the 25 rows, so a newly shipped folder needs both a row and a higher
    // number here.
    QCOMPARE(manager->getPrivatePluginsData().size(), 25);
    const QJsonObject manifest = manager->getPrivatePluginData(folder);
    QVERIFY2(!manifest.isEmpty(), qPrintable(folder));
    QVERIFY(manifest.value("PrivateAPI").toBool());
    // The paths are compared as text, so the ".." is folded away and the separators made native to
    // match the form the manager returns.
    const QString expectedPath = QDir::toNativeSeparators(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/plugins/") + folder));
    for (const QString& uuid : uuids) {
        QCOMPARE(manager->findPluginPathByUUID(uuid), expectedPath);
        const QJsonObject action = manager->findActionDataFromPluginByUUID(uuid);
        QCOMPARE(action.value("UUID").toString(), uuid);
        QVERIFY2(!action.value("States").toArray().isEmpty(), qPrintable(uuid));
        QVERIFY2(!action.value("Controllers").toArray().isEmpty(), qPrintable(uuid));
        QVERIFY2(!action.value("Icon").toString().isEmpty(), qPrintable(uuid));
        // Built-in actions are available on every model.
        QVERIFY(!VTPluginManager::isPluginRemoved(QStringLiteral("Velk-RV70"), uuid));
    }
    // The loop has found each listed UUID in this folder, so an equal count means the manifest
    // holds no further action. One added to the manifest but not to the row fails here.
    QCOMPARE(manifest.value("Actions").toArray().size(), uuids.size());
}

void TstPluginCatalogue::shippedPicturesLoad()
{
    VTPluginManager* manager = VTPluginManager::instance();
    const auto catalogue = manager->getPrivatePluginsData();
    int pictures = 0;
    int actions = 0;
    for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
        // The folder name is appended without a separator, so the returned path has to end in one.
        const QDir folder(manager->getPrivatePluginsPath() + it.key());
        for (const QJsonValue& value : it.value().value("Actions").toArray()) {
            const QJsonObject action = value.toObject();
            ++actions;
            // A state without an Image adds an empty name. That leaves just the folder's path,
            // which does not load as a picture, so a missing entry fails like a missing file.
            QStringList files {action.value("Icon").toString()};
            for (const QJsonValue& state : action.value("States").toArray())
                files.append(state.toObject().value("Image").toString());
            for (const QString& file : files) {
                // Decoding the picture also catches a damaged file or a format Qt cannot read,
                // which a check for existence would let through.
                QVERIFY2(!QImage(folder.filePath(file)).isNull(), qPrintable(folder.filePath(file)));
                ++pictures;
            }
        }
    }
    // An icon and at least one state picture per action.
    QVERIFY(pictures >= 2 * actions);
    const QString hotkey
        = manager->getPrivatePluginsPath() + QStringLiteral("com.corvel.vantor.system.hotkey.vtPlugin");
    QCOMPARE(QImage(hotkey + QStringLiteral("/Images/RV70_btn_custom_trigger_hotkey.gif")).size(), QSize(176, 112));
}

void TstPluginCatalogue::lookupPrecedence()
{
    VTPluginManager* manager = VTPluginManager::instance();
    manager->getPrivatePluginsData();
    // An installed plugin listing a built-in UUID does not take it over.
    const QString shadow = installPlugin("shadow.vtPlugin", actionManifest("com.corvel.vantor.system.open", "Shadow"));
    QVERIFY(manager->findPluginPathByUUID("com.corvel.vantor.system.open")
                .endsWith("com.corvel.vantor.system.open.vtPlugin"));
    // Among installed plugins the earliest listed wins.
    const QString first = installPlugin("first.vtPlugin", actionManifest("com.example.shared", "First"));
    // Both plugins list the same UUID under different names, so the name found below tells which
    // manifest answered. Path and action data must come from the same plugin.
    installPlugin("second.vtPlugin", actionManifest("com.example.shared", "Second"));
    QCOMPARE(manager->findPluginPathByUUID("com.example.shared"), QDir::toNativeSeparators(first));
    QCOMPARE(manager->findActionDataFromPluginByUUID("com.example.shared").value("Name").toString(), QString("First"));
    QVERIFY(manager->findPluginPathByUUID(QString()).isEmpty());
    QVERIFY(manager->findActionDataFromPluginByUUID("com.example.nobody").isEmpty());
    // Losing the UUID to the built-in action does not hide the plugin: it is still found by its
    // folder name, among the installed ones only, and its folder stays on disk.
    QCOMPARE(manager->getThirdPartyPluginData("shadow.vtPlugin").value("Name").toString(), QString("Shadow"));
    QVERIFY(manager->getPrivatePluginData("shadow.vtPlugin").isEmpty());
    QVERIFY(QFileInfo::exists(shadow));
}

void TstPluginCatalogue::reloadedFolderReplacesItsManifest()
{
    VTPluginManager* manager = VTPluginManager::instance();
    installPlugin("updated.vtPlugin", actionManifest("com.example.updated.old", "Old"));
    // Counted after the first installation, so that an equal count later proves the manifest was
    // replaced and not listed a second time.
    const int listed = manager->getThirdPartyPluginsData().size();
    // Looked up before the update, so that nothing remembered of it outlives the old manifest.
    QVERIFY(!manager->findPluginPathByUUID("com.example.updated.old").isEmpty());
    // Asks for the new UUID while it is still unknown: a remembered miss would hide the action
    // after the update, just as a remembered hit would keep the old one alive.
    QVERIFY(manager->findPluginPathByUUID("com.example.updated.new").isEmpty());
    installPlugin("updated.vtPlugin", actionManifest("com.example.updated.new", "New"));
    QCOMPARE(manager->getThirdPartyPluginsData().size(), listed);
    QCOMPARE(manager->getThirdPartyPluginData("updated.vtPlugin").value("Name").toString(), QString("New"));
    QVERIFY(manager->findPluginPathByUUID("com.example.updated.old").isEmpty());
    QVERIFY(!manager->findPluginPathByUUID("com.example.updated.new").isEmpty());
    QCOMPARE(
        manager->findActionDataFromPluginByUUID("com.example.updated.new").value("Name").toString(), QString("New"));
}

// An empty cachedDevices means no store entry at all. Where an entry exists, its device list
// decides; where none exists, an installed plugin is available as long as its folder is there.
void TstPluginCatalogue::pluginRemoved_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QStringList>("cachedDevices");
    QTest::addColumn<bool>("folderPresent");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("removed");
    const QString installed = QStringLiteral("com.example.removal");
    const QString obs = QStringLiteral("com.corvel.vantor.obsstudio.record");
    // An empty UUID stands for no action and does not count as removed, whereas a UUID that no
    // manifest lists does.
    QTest::newRow("no action") << QString() << QStringList() << true << "X" << false;
    QTest::newRow("unlisted action") << "com.example.unlisted" << QStringList() << true << "X" << true;
    QTest::newRow("folder present") << installed << QStringList() << true << "Z" << false;
    QTest::newRow("folder gone") << installed << QStringList() << false << "Z" << true;
    QTest::newRow("model in the store list") << installed << QStringList {"X", "Y"} << true << "X" << false;
    QTest::newRow("model not in the store list") << installed << QStringList {"X", "Y"} << true << "Z" << true;
    // The store entry outweighs the disk: model X is in the list, so the action counts as
    // available although the folder is gone.
    QTest::newRow("store list, folder gone") << installed << QStringList {"X"} << false << "X" << false;
    // On this model the OBS actions count as removed until a store entry names the model, as the
    // next row does. The two rows after that show that neither other models nor other built-in
    // actions are affected.
    QTest::newRow("obs on the restricted model") << obs << QStringList() << true << "Vantor[L046D]" << true;
    QTest::newRow("obs enabled for it") << obs << QStringList {"Vantor[L046D]"} << true << "Vantor[L046D]" << false;
    QTest::newRow("obs elsewhere") << obs << QStringList() << true << "Velk-RV70" << false;
    QTest::newRow("other built-in on that model")
        << "com.corvel.vantor.system.hotkey" << QStringList() << true << "Vantor[L046D]" << false;
}

void TstPluginCatalogue::pluginRemoved()
{
    QFETCH(QString, uuid);
    QFETCH(QStringList, cachedDevices);
    QFETCH(bool, folderPresent);
    QFETCH(QString, model);
    QFETCH(bool, removed);
    VTPluginManager::instance()->getPrivatePluginsData();
    // Installed anew for each row, because an earlier row may have deleted the folder.
    const QString folder = installActionPlugin(QStringLiteral("com.example.removal"));
    // Store entries are matched by folder name, so the OBS rows need the built-in folder's name
    // where the others use the folder just installed.
    const QString folderName = uuid.startsWith("com.corvel.vantor.obsstudio")
        ? QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin")
        : QFileInfo(folder).fileName();
    writeStoreCache(cachedDevices.isEmpty() ? QJsonArray {}
                                            : QJsonArray {QJsonObject {{"fileName", folderName},
                                                {"device", QJsonArray::fromStringList(cachedDevices)}}});
    // Done last, so that the manager has known the plugin and its store entry before the folder
    // disappears.
    if (!folderPresent)
        vt::test::removePluginFolder(folder);
    QCOMPARE(VTPluginManager::isPluginRemoved(model, uuid), removed);
}

void TstPluginCatalogue::availabilityFollowsChanges()
{
    const QString uuid = QStringLiteral("com.example.availability");
    const QString folder = installActionPlugin(uuid);
    const QString folderName = QFileInfo(folder).fileName();
    writeStoreCache({});
    // Besides checking the start, this first query gives the manager an answer it might remember,
    // which the changes below must then overturn.
    QVERIFY(!VTPluginManager::isPluginRemoved(QStringLiteral("X"), uuid));

    // The store records it for another model through the handler: seen at once, without a turn of the event loop.
    Utilities::saveCurrentDevice(QStringLiteral("Y"));
    // No model is passed: the entry is recorded for the current device, which is why Y has to be
    // saved just before. The entry then lists Y alone, which makes the action unavailable on X.
    VTStoreCacheHandler::updateStoreCacheData(
        QStringLiteral("plugins"), QStringLiteral("Availability"), folderName, QString(), QString(), "install");
    QVERIFY(VTPluginManager::isPluginRemoved(QStringLiteral("X"), uuid));
    QVERIFY(!VTPluginManager::isPluginRemoved(QStringLiteral("Y"), uuid));
    VTStoreCacheHandler::updateStoreCacheData(
        QStringLiteral("plugins"), QStringLiteral("Availability"), folderName, QString(), QString(), "uninstall");
    // With Y withdrawn no store entry restricts the plugin any more, so the folder, still on disk,
    // makes it available on X again.
    QVERIFY(!VTPluginManager::isPluginRemoved(QStringLiteral("X"), uuid));

    // The folder deleted and put back by hand, as no part of the application does: the file system tells.
    QVERIFY(QDir(folder).removeRecursively());
    // Word of the change comes through the event loop, so the check is repeated until it has
    // arrived.
    QTRY_VERIFY(VTPluginManager::isPluginRemoved(QStringLiteral("X"), uuid));
    // Only the bare folder comes back, without a manifest. Its presence is enough here, as the
    // action is still known from the manifest loaded earlier.
    QVERIFY(QDir().mkpath(folder));
    QTRY_VERIFY(!VTPluginManager::isPluginRemoved(QStringLiteral("X"), uuid));

    // The plugin-removal path of the device views does not wait for the file system either.
    QVERIFY(QDir(folder).removeRecursively());
    // Has to follow the deletion, since an answer worked out before it would still find the
    // folder. The next check is a plain QVERIFY, so the event loop gets no turn in between.
    VTPluginManager::instance()->forgetPluginAvailability();
    QVERIFY(VTPluginManager::isPluginRemoved(QStringLiteral("X"), uuid));
}

void TstPluginCatalogue::identifiers()
{
    VTPluginManager* manager = VTPluginManager::instance();
    const QString identifier = manager->getPluginUUID();
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9]{32}$")).match(identifier).hasMatch());
    // Handing out an identifier does not register it: no entry exists until something is stored
    // under it.
    QVERIFY(manager->getPluginCode(identifier).uuid.isEmpty());

    const QString inspector = manager->issuePropertyInspectorUUID();
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9]{32}$")).match(inspector).hasMatch());
    // Inspector identifiers have the same form as plugin ones, so only the manager's own record
    // tells them apart. A plugin's identifier and an empty string must be refused, and a revoked
    // one no longer counts.
    QVERIFY(manager->isIssuedPropertyInspectorUUID(inspector));
    QVERIFY(!manager->isIssuedPropertyInspectorUUID(identifier));
    QVERIFY(!manager->isIssuedPropertyInspectorUUID(QString()));
    manager->revokePropertyInspectorUUID(inspector);
    QVERIFY(!manager->isIssuedPropertyInspectorUUID(inspector));
}

void TstPluginCatalogue::registryBindsAndFinds()
{
    VTPluginManager* manager = VTPluginManager::instance();
    QWebSocket socket;
    QVERIFY(!manager->setPluginWebSocket(QString(), &socket));
    // Binding a socket to an unknown identifier creates an entry that is registered but whose uuid
    // field stays empty. An empty uuid alone therefore does not prove that an entry is missing,
    // and the checks below look at the socket.
    QVERIFY(manager->setPluginWebSocket("INSPECTORBOUND", &socket));
    const PluginCode bound = manager->getPluginCode("INSPECTORBOUND");
    QCOMPARE(bound.webSocket, &socket);
    QVERIFY(bound.isRegistered);
    QVERIFY(bound.uuid.isEmpty());
    QCOMPARE(manager->getPluginCode(&socket).webSocket, &socket);

    // An unknown identifier yields a blank value rather than a failure: id is -1 and the pointers
    // are null.
    const PluginCode missing = manager->getPluginCode("NOSUCHENTRY");
    QCOMPARE(missing.id, -1);
    QVERIFY(!missing.webSocket && !missing.process && !missing.webView);
    QVERIFY(manager->getPluginCode(nullptr).uuid.isEmpty());

    QWebSocket replacement;
    // The entry keeps its identifier and changes only its socket. A null old socket matches
    // nothing and is refused.
    QVERIFY(manager->updatePluginCodeSocket(&socket, &replacement));
    QCOMPARE(manager->getPluginCode("INSPECTORBOUND").webSocket, &replacement);
    QVERIFY(!manager->updatePluginCodeSocket(nullptr, &socket));
    // A null replacement is allowed and detaches the socket. Both sockets are local to this test,
    // so the registry must not hold on to them after it returns.
    QVERIFY(manager->updatePluginCodeSocket(&replacement, nullptr));
    QVERIFY(manager->getPluginCode(&replacement).uuid.isEmpty());
    // Overwrites the entry with a blank one, so that later tests do not find it registered.
    manager->setPluginCode("INSPECTORBOUND", PluginCode());
}

void TstPluginCatalogue::folderLookupComparesWholeComponents()
{
    VTPluginManager* manager = VTPluginManager::instance();
    const QString root = Utilities::getVantorPluginsPath();
    const QString shortFolder = QDir(root).filePath("com.example.part.vtPlugin");
    // The short path is a leading part of this one, so a lookup that compared prefixes or
    // substrings would take one plugin for the other.
    const QString longFolder = QDir(root).filePath("com.example.part.vtPlugin2");
    manager->setPluginCode("LONGFOLDER", runningEntry("LONGFOLDER", longFolder, "bin/plugin.js"));
    QVERIFY(manager->getPluginCode(QString(), shortFolder).uuid.isEmpty());
    QVERIFY(manager->getPluginCode("com.example.part.vtPlugin", QString()).uuid.isEmpty());
    QCOMPARE(manager->getPluginCode(QString(), longFolder).uuid, QString("LONGFOLDER"));
    // Empty criteria must match nothing, although an entry may well have empty fields itself.
    QVERIFY(manager->getPluginCode(QString(), QString()).uuid.isEmpty());

    // Uninstalling the shorter folder leaves the other plugin running.
    manager->onUninstallPlugin("com.example.part.vtPlugin", root);
    QCOMPARE(manager->getPluginCode("LONGFOLDER").uuid, QString("LONGFOLDER"));
    // Forgets what earlier calls reported, so that the comparison below shows exactly one report,
    // for the entry uninstalled here.
    m_monitor.removed.clear();
    manager->onUninstallPlugin("com.example.part.vtPlugin2", root);
    QVERIFY(manager->getPluginCode("LONGFOLDER").uuid.isEmpty());
    QCOMPARE(m_monitor.removed, QStringList {"LONGFOLDER"});

    // Two entries of one folder: removal by folder takes one of them.
    manager->setPluginCode("TWIN1", runningEntry("TWIN1", shortFolder, "a.js"));
    // The same folder and code file under a second identifier: the folder name can no longer
    // single out one entry.
    manager->setPluginCode("TWIN2", runningEntry("TWIN2", shortFolder, "a.js"));
    QVERIFY(manager->removePluginCode(QStringLiteral("com.example.part.vtPlugin")));
    // Unequal flags mean that exactly one of the two is gone. Which one goes first is left open.
    const bool oneLeft
        = manager->getPluginCode("TWIN1").uuid.isEmpty() != manager->getPluginCode("TWIN2").uuid.isEmpty();
    QVERIFY(oneLeft);
    QVERIFY(manager->removePluginCode(QStringLiteral("com.example.part.vtPlugin")));
    // The result tells whether an entry was removed, so a third call, with both gone, gives false,
    // as does an empty name.
    QVERIFY(!manager->removePluginCode(QStringLiteral("com.example.part.vtPlugin")));
    QVERIFY(!manager->removePluginCode(QString()));
}

void TstPluginCatalogue::lostConnections()
{
    VTPluginManager* manager = VTPluginManager::instance();
    // An inspector's entry goes at once.
    QPointer<QWebSocket> inspectorSocket = new QWebSocket;
    // The socket has no parent and the test never deletes it. Removing the entry has to see to
    // that, and the QPointer turning null shows it.
    manager->setPluginWebSocket("LOSTINSPECTOR", inspectorSocket);
    // This is a local copy: the uuid, which binding leaves empty, and the inspector flag reach the
    // registry only when the entry is stored again.
    PluginCode inspector = manager->getPluginCode("LOSTINSPECTOR");
    inspector.uuid = "LOSTINSPECTOR";
    inspector.isPropertyInspector = true;
    manager->setPluginCode("LOSTINSPECTOR", inspector);
    QVERIFY(manager->removePluginCode(inspectorSocket.data()));
    QVERIFY(manager->getPluginCode("LOSTINSPECTOR").uuid.isEmpty());
    // Polled because the socket need not be deleted within the call, and its own signals may still
    // be under way.
    QTRY_VERIFY(inspectorSocket.isNull());

    // A plugin's entry stays until its restart runs on a later turn of the event loop.
    QPointer<QWebSocket> pluginSocket = new QWebSocket;
    const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath("com.example.lost.vtPlugin");
    PluginCode plugin = runningEntry("LOSTPLUGIN", folder, "plugin.js");
    plugin.webSocket = pluginSocket;
    manager->setPluginCode("LOSTPLUGIN", plugin);
    // False here means that nothing has been removed yet: the entry is not an inspector's, so it
    // is kept for the restart and goes later, together with its socket.
    QVERIFY(!manager->removePluginCode(pluginSocket.data()));
    QCOMPARE(manager->getPluginCode("LOSTPLUGIN").uuid, QString("LOSTPLUGIN"));
    QTRY_VERIFY(manager->getPluginCode("LOSTPLUGIN").uuid.isEmpty());
    QTRY_VERIFY(pluginSocket.isNull());
    // The cast picks the overload taking a socket. A null socket must not match entries that have
    // none.
    QVERIFY(!manager->removePluginCode(static_cast<QWebSocket*>(nullptr)));
}

void TstPluginCatalogue::monitoredApplications()
{
    const QString folder = installPlugin("monitor.vtPlugin",
        QJsonObject {{"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.monitor"}}}},
            {"ApplicationsToMonitor", QJsonObject {{"mac", QJsonArray {"", 3, "/Applications/Editor.app"}}}}});
    // An empty string and a number both come out as empty strings instead of being dropped, so
    // three values in the manifest give three in the list and each path keeps its position.
    QCOMPARE(VTPluginManager::getApplicationToMonitorByPluginPath(folder),
        (QStringList {"", "", "/Applications/Editor.app"}));
    QCOMPARE(VTPluginManager::instance()->getApplicationToMonitorByActionUUID("com.example.monitor"),
        (QStringList {"", "", "/Applications/Editor.app"}));
    // The word is added to the folder's own name, giving a path that does not exist; the result is
    // an empty list.
    QVERIFY(VTPluginManager::getApplicationToMonitorByPluginPath(folder + "missing").isEmpty());
}

// The version column is the application's own unless the manifest has a non-empty string as its
// minimum version. The plugin's UUID is the folder name without .vtPlugin, so
// com.example.info.vtPlugin gives com.example.info.
void TstPluginCatalogue::prepareInfo_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QJsonObject>("manifest");
    QTest::addColumn<QString>("pluginUUID");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("pluginVersion");
    const QString app = PluginLaunchInfo::getApplicationVersion();
    QTest::newRow("plain") << "com.example.info.vtPlugin" << QJsonObject {{"Version", "1.2"}} << "com.example.info"
                           << app << "1.2";
    QTest::newRow("minimum version") << "com.example.info.vtPlugin"
                                     << QJsonObject {{"Software", QJsonObject {{"MinimumVersion", "5.0"}}}}
                                     << "com.example.info"
                                     << "5.0"
                                     << "";
    QTest::newRow("empty minimum") << "x.vtPlugin" << QJsonObject {{"Software", QJsonObject {{"MinimumVersion", ""}}}}
                                   << "x" << app << "";
    // A JSON number is not converted to text, so 5 is treated like a missing minimum and the
    // application's version stays.
    QTest::newRow("number as minimum") << "x.vtPlugin"
                                       << QJsonObject {{"Software", QJsonObject {{"MinimumVersion", 5}}}} << "x" << app
                                       << "";
    // The name is nine characters long, just like the suffix .vtPlugin, but does not end in it.
    // Cutting nine characters unchecked would leave nothing; the name has to stay whole.
    QTest::newRow("short name") << "a.vtPlugi" << QJsonObject() << "a.vtPlugi" << app << "";
}

void TstPluginCatalogue::prepareInfo()
{
    QFETCH(QString, folder);
    QFETCH(QJsonObject, manifest);
    QFETCH(QString, pluginUUID);
    QFETCH(QString, version);
    QFETCH(QString, pluginVersion);
    // The device is not an argument of prepareInfo, which takes the current one, so it has to be
    // saved first for the devices array to match.
    Utilities::saveCurrentDevice(QStringLiteral("Velk-RV70"));
    const QJsonObject device = Utilities::getDeviceInfo(QStringLiteral("Velk-RV70"));
    const QString edition = QStringLiteral("VANTOR");
    // QJsonObject writes its keys in sorted order, so the expected text lists them that way too.
    // The eight values go into a single arg call, which fills the places in one pass; a percent
    // sign inside a font name or the device's JSON is then not mistaken for a placeholder.
    const QString golden
        = QStringLiteral("{\"application\":{\"font\":\"%1\",\"language\":\"%2\",\"platform\":\"%3\","
                         "\"platformVersion\":\"%4\",\"version\":\"%5\"},\"colors\":{"
                         "\"buttonMouseOverBackgroundColor\":\"#464646FF\",\"buttonPressedBackgroundColor\":"
                         "\"#303030FF\",\"buttonPressedBorderColor\":\"#646464FF\",\"buttonPressedTextColor\":"
                         "\"#969696FF\",\"highlightColor\":\"#0078FFFF\"},\"devicePixelRatio\":1,\"devices\":[%6],"
                         "\"plugin\":{\"uuid\":\"%7\",\"version\":\"%8\"}}")
              .arg(QGuiApplication::font().family(), Utilities::getTranslatedFileName(edition), QSysInfo::productType(),
                  QSysInfo::kernelVersion(), version,
                  QString::fromUtf8(QJsonDocument(device).toJson(QJsonDocument::Compact)), pluginUUID, pluginVersion);
    // Comparing the whole compact text also catches an added or missing key, or a value of another
    // type, such as a number written as a string.
    QCOMPARE(
        QString::fromUtf8(
            QJsonDocument(PluginLaunchInfo::prepareInfo(edition, folder, manifest)).toJson(QJsonDocument::Compact)),
        golden);
}

// The macro creates the application object before the tests run; QGuiApplication::font() and the
// event loop behind the polling checks depend on it.
QTEST_MAIN(TstPluginCatalogue)
#include "tst_plugincatalogue.moc"
