/*
 * Drives the import and export of scenes through the store, with real archives written by QuaZip.
 * Both operations run asynchronously: the call itself tells whether the work was started, and the
 * outcome follows as a signal, a new list entry or folders that disappear, so the tests let the
 * event loop run before they look. Archives lie beside the profiles folder in a temporary folder
 * made for each test. Several tests compare directory listings from before and after, so that
 * anything left behind counts as a failure.
 */
#include "platform/zip/zipmanager.h"
#include "profiles/profiletestfiles.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <atomic>
#include <memory>

using namespace vt::test;

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

// Entry names go into the archive as given, even one with "../", which
// badArchivesLeaveNothing_data makes use of.
bool writeArchive(const QString& path, const Entries& entries)
{
    QuaZip zip(path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& entry : entries) {
        QuaZipFile file(&zip);
        // An archive opened for writing takes one entry at a time, so each file is closed before
        // the next is opened.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
            return false;
        file.write(entry.second);
        file.close();
    }
    zip.close();
    // Closing writes the archive's directory, which can fail too, so the error is asked for
    // afterwards.
    return zip.getZipError() == 0;
}

// An exported scene: the scene folder's contents at the archive's top level.
Entries sceneEntries(const QByteArray& model, const QByteArray& name)
{
    // The manifest holds what an import has to change: an application path from the exporting
    // machine, and "OLD.vtProfile", the name the scene itself had there. That name is listed as a
    // page but has no folder in the archive, unlike P2.
    const QByteArray manifest = R"({"Actions":{"0,0":{"ActionID":"a1","UUID":"com.corvel.vantor.system.open"}},
        "AppIdentifier":"/usr/bin/someapp","DeviceModel":"20GBA9901","DeviceUUID":")"
        + model + R"(","Name":")" + name + R"(","Version":"1.0",
        "Pages":{"Current":"OLD.vtProfile","Pages":["OLD.vtProfile","P2.vtProfile"]}})";
    return {{"manifest.json", manifest}, {"Images/ABC.png", "png"},
        {"profiles/P2.vtProfile/manifest.json", R"({"Actions":{},"DeviceUUID":")" + model + R"("})"}};
}

} // namespace

// What a good archive turns into, what a refused, broken or interrupted one leaves behind, and how
// an export reports its end.
class TestProfileImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void goodArchiveBecomesAScene();
    void unpackingStaysAwayFromTheScenes();
    void interruptedImportsAreClearedAtStart_data();
    void interruptedImportsAreClearedAtStart();
    void secondImportGetsACopyName();
    void everyKeyOfAVeryLargeSceneGetsANewIdentifier();
    void importIsReadAwayFromTheStoresThread();
    void otherModelIsRegisteredQuietly();
    void refusedPaths_data();
    void refusedPaths();
    void badArchivesLeaveNothing_data();
    void badArchivesLeaveNothing();
    void exportThenImportGivesTheSceneBack();
    void exportFailuresAreReported_data();
    void exportFailuresAreReported();

private:
    QString profilesFolder() const { return m_dir->path() + QStringLiteral("/profiles"); }
    // Outside the profiles folder, so that the archives do not appear among the scenes.
    QString archivePath(const QString& name) const { return m_dir->path() + QStringLiteral("/") + name; }
    QStringList profilesFolderEntries() const;
    QStringList topLevelEntries() const;

    // Declared before the store, so that it outlives it; cleanup keeps the same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VTProfileManager> m_store;
};

void TestProfileImport::initTestCase()
{
    prepareTestEnvironment();
    QDir().mkpath(Utilities::getVantorConfigPath());
    // The scenes here are made for this model. otherModelIsRegisteredQuietly uses a different one
    // and expects no signal.
    Utilities::saveCurrentDevice(QStringLiteral("Velk-RV50"));
}

void TestProfileImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(profilesFolder()));
    m_store = std::make_unique<VTProfileManager>(profilesFolder());
}

void TestProfileImport::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

// Walks the whole temporary folder, not just the profiles folder, so a file that escaped from an
// archive is found as well. Sorting makes two listings comparable, since QDirIterator promises no
// order.
QStringList TestProfileImport::profilesFolderEntries() const
{
    QStringList entries;
    QDirIterator it(
        m_dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(m_dir->path()).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

void TestProfileImport::goodArchiveBecomesAScene()
{
    QVERIFY(writeArchive(archivePath("Scene.vantorProfile"), sceneEntries("Velk-RV50", "Imported")));
    // Connected before the import starts, so the signal cannot be missed.
    QSignalSpy imported(m_store.get(), &VTProfileManager::sigImportProfile);
    QVERIFY(m_store->importProfile(archivePath("Scene.vantorProfile")));
    // Runs the event loop until the signal arrives; without that the end of the import would not
    // be handled on this thread.
    QVERIFY(imported.wait());

    const auto entry = imported.first().at(1).value<ProfileInformation>();
    QCOMPARE(imported.first().at(0).toString(), QStringLiteral("Velk-RV50"));
    QCOMPARE(entry.name, QStringLiteral("Imported"));
    // The application the scene was bound to on the other machine is dropped, in the list entry
    // and in the manifest below.
    QCOMPARE(entry.appIdentifier, QString());
    QCOMPARE(m_store->getManifestProfileNameList().value("Velk-RV50"), QList<ProfileInformation> {entry});

    const QJsonObject manifest = readJsonObject(entry.folderPath + "/manifest.json");
    QCOMPARE(manifest.value("AppIdentifier").toString(), QString());
    // The scene got a new name, so "OLD.vtProfile" has to be replaced both at the head of the list
    // and as the current page; a leftover would point to nothing.
    QCOMPARE(manifest.value("Pages").toObject().value("Pages").toArray().first().toString(), entry.profileID);
    QCOMPARE(manifest.value("Pages").toObject().value("Current").toString(), entry.profileID);
    QVERIFY(QFileInfo(entry.folderPath + "/Images/ABC.png").isFile());
    // Pages keep their folder names, in contrast to the scene itself.
    QVERIFY(!m_store->getProfileData("P2.vtProfile", entry.folderPath + "/profiles/P2.vtProfile").isEmpty());
    // The working copy of the archive is gone.
    QVERIFY(!QFileInfo::exists(entry.folderPath + ".zip"));
}

// Looks at one level only and includes hidden entries, because the working folder's name starts
// with a dot.
QStringList TestProfileImport::topLevelEntries() const
{
    return QDir(profilesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Looks twice at the profiles folder, right after the start and after the end. No event is
// processed before the first look, so it sees the state in which a killed program would leave the
// disk.
void TestProfileImport::unpackingStaysAwayFromTheScenes()
{
    QVERIFY(writeArchive(archivePath("Scene.vantorProfile"), sceneEntries("Velk-RV50", "Imported")));
    QSignalSpy imported(m_store.get(), &VTProfileManager::sigImportProfile);
    QVERIFY(m_store->importProfile(archivePath("Scene.vantorProfile")));
    // Unpacking has begun and cannot have ended (its end is handled on this thread): a kill now leaves no scene
    // folder and no archive among the scenes, only the working folder.
    QCOMPARE(topLevelEntries(), QStringList {".importing"});
    QVERIFY(m_store->getAllMainVTProfileNames().isEmpty());

    QVERIFY(imported.wait());
    const auto entry = imported.first().at(1).value<ProfileInformation>();
    // The finished scene is the only entry, and the working folder is gone as well.
    QCOMPARE(topLevelEntries(), QStringList {entry.profileID});
}

void TestProfileImport::interruptedImportsAreClearedAtStart_data()
{
    // What a kill left: files relative to the profiles folder ("/" at the end for an empty folder).
    QTest::addColumn<QStringList>("left");
    QTest::newRow("archive copy in the working folder")
        << QStringList {".importing/A.vtProfile.zip", ".importing/A.vtProfile/"};
    QTest::newRow("half unpacked in the working folder") << QStringList {".importing/A.vtProfile.zip",
        ".importing/A.vtProfile/Images/ABC.png", ".importing/B.vtProfile/profiles/P2.vtProfile/manifest.json"};
    QTest::newRow("earlier version: copy and empty scene folder") << QStringList {"A.vtProfile.zip", "A.vtProfile/"};
    QTest::newRow("earlier version: copy and half-unpacked scene")
        << QStringList {"A.vtProfile.zip", "A.vtProfile/Images/ABC.png"};
    // The copy belongs to a complete scene that the test itself creates, so here the archive has
    // to go while the scene stays.
    QTest::newRow("earlier version: copy beside an unpacked scene") << QStringList {"Z.vtProfile.zip"};
}

// A start after a kill during an import removes what the import left, says so in one line, and finds the scenes as
// they were: none is taken for a scene without a manifest.
void TestProfileImport::interruptedImportsAreClearedAtStart()
{
    QFETCH(QStringList, left);
    const ProfileData kept = m_store->createProfile("Velk-RV50", QString());
    QVERIFY(!kept.isEmpty());
    // The scene that the last row's working copy was made for, complete: it stays.
    const QString complete = profilesFolder() + "/Z.vtProfile";
    QVERIFY(QDir().mkpath(complete));
    // Having a manifest is what makes this scene complete; the "A" folders in the rows have none.
    QVERIFY(QFile::copy(kept.manifestPath, complete + "/manifest.json"));
    for (const QString& entry : left) {
        const QString path = profilesFolder() + "/" + entry;
        if (entry.endsWith('/'))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QDir().mkpath(QFileInfo(path).path()) && writeBytes(path, QByteArray(4096, 'z')));
    }
    // The old store is closed and a new one opened on the same folder, which plays the restart.
    m_store.reset();

    // Starts after the scenes were made, so that the line count below covers the new store and its
    // clean-up alone.
    LogCapture log;
    m_store = std::make_unique<VTProfileManager>(profilesFolder());
    m_store->removeInterruptedImports();
    // The first name is generated and may sort before or after "Z.vtProfile", so the expected list
    // is sorted like the listing.
    QStringList scenes {kept.folderName, "Z.vtProfile"};
    scenes.sort();
    QCOMPARE(topLevelEntries(), scenes);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().text.contains("interrupted scene import"), qPrintable(log.lines().first().text));

    log.clear();
    QCOMPARE(m_store->getAllMainVTProfileNames().size(), 2);
    // Every remaining name has to load, and the log checked below must hold no critical message
    // about it.
    for (const QString& name : m_store->getAllMainVTProfileNames())
        QVERIFY(!m_store->loadProfile(name).isEmpty());
    QCOMPARE(log.count(QtCriticalMsg, QString()), 0);
}

// The second import starts after the first has ended, when its name is already in the list and can
// clash.
void TestProfileImport::secondImportGetsACopyName()
{
    QVERIFY(writeArchive(archivePath("Scene.vantorProfile"), sceneEntries("Velk-RV50", "Twice")));
    QSignalSpy imported(m_store.get(), &VTProfileManager::sigImportProfile);
    QVERIFY(m_store->importProfile(archivePath("Scene.vantorProfile")));
    QVERIFY(imported.wait());
    QVERIFY(m_store->importProfile(archivePath("Scene.vantorProfile")));
    // Waits for the total of both imports, since the spy still holds the first signal.
    QTRY_COMPARE(imported.size(), 2);

    const auto second = imported.at(1).at(1).value<ProfileInformation>();
    QCOMPARE(second.name, QStringLiteral("Twice 的副本"));
    QCOMPARE(readJsonObject(second.folderPath + "/manifest.json").value("Name").toString(), second.name);
}

// Guards the running time as well as the result: 100000 keys have to be renewed within the 60
// seconds allowed.
void TestProfileImport::everyKeyOfAVeryLargeSceneGetsANewIdentifier()
{
    // Written as text: a QJsonObject built key by key would take longer than the import itself.
    constexpr int kKeys = 100000;
    QByteArray actions;
    // Builds keys from "0,0" to "99999,0" with identifiers "old-0" to "old-99999"; the shared
    // prefix shows later whether one was kept.
    for (int key = 0; key < kKeys; ++key) {
        if (key > 0)
            actions.append(',');
        actions.append(
            QStringLiteral(R"("%1,0":{"ActionID":"old-%1","UUID":"com.corvel.vantor.system.open"})").arg(key).toUtf8());
    }
    const QByteArray manifest
        = R"({"Actions":{)" + actions + R"(},"DeviceModel":"20GBA9901","DeviceUUID":"Velk-RV50","Name":"Large"})";
    QVERIFY(writeArchive(archivePath("Large.vantorProfile"), {{"manifest.json", manifest}}));

    QSignalSpy imported(m_store.get(), &VTProfileManager::sigImportProfile);
    QVERIFY(m_store->importProfile(archivePath("Large.vantorProfile")));
    // Renewed one by one against all those already given, the identifiers took minutes here.
    QTRY_VERIFY_WITH_TIMEOUT(!imported.isEmpty(), 60000);

    const auto entry = imported.first().at(1).value<ProfileInformation>();
    const QJsonObject stored = readJsonObject(entry.folderPath + "/manifest.json").value("Actions").toObject();
    QCOMPARE(stored.size(), kKeys);
    QSet<QString> identifiers;
    for (const QJsonValue& action : stored) {
        const QString id = action.toObject().value("ActionID").toString();
        QVERIFY2(!id.startsWith("old-"), qPrintable(id));
        identifiers.insert(id);
    }
    // A set drops repeats, so its size equals the number of keys only if no identifier was given
    // twice.
    QCOMPARE(identifiers.size(), kKeys);
}

namespace {

// Atomic because the message handler may write it on a worker thread while the test polls it. It
// is global because Qt accepts a plain function as handler, which cannot capture anything.
std::atomic<QThread*> s_readingThread {nullptr};
QtMessageHandler s_previousHandler = nullptr;

// Runs on the thread that logged the message, which is how the reading thread is found out. It
// passes each message on, so the usual output and the checks built on it keep working.
void noteReadingThread(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("Skipped the scene")))
        s_readingThread = QThread::currentThread();
    s_previousHandler(type, context, text);
}

} // namespace

// The archive itself is in order, but "Actions" is an array where an object is needed. The reader
// therefore skips the scene and logs a line, and the import has to clean up after itself.
void TestProfileImport::importIsReadAwayFromTheStoresThread()
{
    // The reader's line about a manifest it cannot use tells on which thread the imported scene is read.
    QVERIFY(writeArchive(
        archivePath("Typed.vantorProfile"), {{"manifest.json", R"({"Actions":[],"DeviceUUID":"Velk-RV50"})"}}));
    const QStringList before = profilesFolderEntries();
    // Reset before the import, so that the wait below cannot end on an old value.
    s_readingThread = nullptr;
    s_previousHandler = qInstallMessageHandler(noteReadingThread);
    // Puts the handler back on every way out, including a failed check that returns early.
    const auto restore = qScopeGuard([] { qInstallMessageHandler(s_previousHandler); });

    QVERIFY(m_store->importProfile(archivePath("Typed.vantorProfile")));
    QTRY_VERIFY(s_readingThread.load() != nullptr);
    QVERIFY(s_readingThread.load() != QThread::currentThread());
    // The skipped scene is removed some time after the line was logged, so the listing is polled.
    QTRY_COMPARE(profilesFolderEntries(), before);
    QVERIFY(m_store->getManifestProfileNameList().isEmpty());
}

// Also covers the second accepted suffix. The scene is listed under its own model, which is not
// the current device.
void TestProfileImport::otherModelIsRegisteredQuietly()
{
    QVERIFY(writeArchive(archivePath("Other.derozereveProfile"), sceneEntries("Velk-RV50E", "Elsewhere")));
    QSignalSpy imported(m_store.get(), &VTProfileManager::sigImportProfile);
    QVERIFY(m_store->importProfile(archivePath("Other.derozereveProfile")));
    // There is no signal to wait for in this case, so the list is polled until the scene turns up.
    QTRY_COMPARE(m_store->getManifestProfileNameList().value("Velk-RV50E").size(), 1);
    QCOMPARE(imported.size(), 0);
}

void TestProfileImport::refusedPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");

    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("missing file") << "Missing.vantorProfile" << false;
    // The file is a proper scene archive, as in the two rows after it, so the suffix alone is the
    // ground for refusal.
    QTest::newRow("plain zip") << "Scene.zip" << true;
    QTest::newRow("suffix differs in case") << "Scene.VantorProfile" << true;
    QTest::newRow("suffix only inside the name") << "Scene.vantorProfile.bak" << true;
}

void TestProfileImport::refusedPaths()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    // An empty name has to stay an empty path; archivePath would turn it into the path of the
    // temporary folder.
    const QString path = name.isEmpty() ? QString() : archivePath(name);
    if (create)
        QVERIFY(writeArchive(path, sceneEntries("Velk-RV50", "X")));
    // Refusal is immediate, unlike a broken archive, which is accepted here and fails later.
    QVERIFY(!m_store->importProfile(path));
    QVERIFY(QDir(profilesFolder()).isEmpty());
}

// The rows carry the bytes of the archives and not their paths, because the scratch folder is
// deleted when this function returns.
void TestProfileImport::badArchivesLeaveNothing_data()
{
    QTest::addColumn<QByteArray>("archive");

    QTemporaryDir scratch;
    const QString good = scratch.filePath("good.zip");
    writeArchive(good, sceneEntries("Velk-RV50", "Half"));
    const QByteArray bytes = readBytes(good);
    // A zip keeps its directory at the end, so the first half has lost it.
    QTest::newRow("truncated") << bytes.left(bytes.size() / 2);
    QTest::newRow("not a zip") << QByteArray("this is a text file, not an archive\n");

    const QString escaping = scratch.filePath("escaping.zip");
    Entries entries = sceneEntries("Velk-RV50", "Escape");
    // Meant to land one level above the folder the archive is unpacked into.
    entries.append(qMakePair(QStringLiteral("../escaped.json"), QByteArray("{}")));
    writeArchive(escaping, entries);
    QTest::newRow("escaping entry") << readBytes(escaping);

    const QString bomb = scratch.filePath("bomb.zip");
    Entries inflating = sceneEntries("Velk-RV50", "Bomb");
    // 8 << 20 is 8388608 bytes of zeros, which pack down to a small fraction of that.
    inflating.append(qMakePair(QStringLiteral("Images/zeros.png"), QByteArray(8 << 20, '\0')));
    writeArchive(bomb, inflating);
    QTest::newRow("entry that inflates far past its packed size") << readBytes(bomb);

    const QString spread = scratch.filePath("spread.zip");
    Entries spreadOut = sceneEntries("Velk-RV50", "Spread");
    // Each entry is one byte short of 1048576, but the twelve together come to 12582900 bytes.
    // Looking at entries one by one would let them through, so the sum has to count.
    for (int i = 0; i < 12; ++i)
        spreadOut.append(qMakePair(QStringLiteral("Images/zeros%1.png").arg(i), QByteArray((1 << 20) - 1, '\0')));
    writeArchive(spread, spreadOut);
    QTest::newRow("entries each just under the checked size that inflate far past theirs together")
        << readBytes(spread);

    const QString unreadable = scratch.filePath("unreadable.zip");
    // A sound zip whose content is unusable, so the failure comes after unpacking.
    writeArchive(unreadable, {{"manifest.json", "{ not json"}});
    QTest::newRow("manifest that is not JSON") << readBytes(unreadable);
}

void TestProfileImport::badArchivesLeaveNothing()
{
    QFETCH(QByteArray, archive);
    QVERIFY(writeBytes(archivePath("Bad.vantorProfile"), archive));
    // Taken with the bad archive already in place, since the user's file has to remain.
    const QStringList before = profilesFolderEntries();

    // True means only that the work has begun; what is inside the archive is judged later.
    QVERIFY(m_store->importProfile(archivePath("Bad.vantorProfile")));
    // Until unpacking has ended the new scene folder and the working copy are there; afterwards nothing is.
    QTRY_COMPARE(profilesFolderEntries(), before);
    QVERIFY(m_store->getManifestProfileNameList().isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->path() + "/escaped.json"));
}

// Goes the full round on one store: builds a scene with a page, an action with settings and an
// image, exports it, looks into the archive, then imports it beside the original and compares the
// two.
void TestProfileImport::exportThenImportGivesTheSceneBack()
{
    const ProfileData scene = m_store->createProfile("Velk-RV50", QString());
    QVERIFY(!scene.isEmpty());
    QVERIFY(!m_store->createPageProfile("Velk-RV50", scene.folderName, QJsonObject()).isEmpty());
    ActionData open;
    open.coordinates = "1,0";
    open.uuid = "com.corvel.vantor.system.open";
    // Drawn from the store, so it cannot collide with an identifier already in use there.
    open.actionID = m_store->getTheUniqueActionID();
    open.settings = QJsonObject {{"path", "/usr/bin/true"}};
    QVERIFY(m_store->onInsertAction(scene.folderName, scene.folderPath, open));
    QVERIFY(writeBytes(scene.folderPath + "/Images/ICON.png", "png"));
    // Has to be missing from the archive; the listing below includes hidden entries to prove it.
    QVERIFY(writeBytes(scene.folderPath + "/.hidden", "not exported"));
    // What was there before is replaced, the old working file first removed.
    const QString destination = archivePath("Shared.vantorProfile");
    QVERIFY(writeBytes(destination, "an older export"));
    QVERIFY(writeBytes(destination + ".zip", "a working file left behind"));

    QSignalSpy exported(m_store.get(), &VTProfileManager::sigExportProfile);
    QVERIFY(m_store->exportProfile(scene.folderPath, destination));
    QVERIFY(exported.wait());
    QCOMPARE(exported.first(), (QList<QVariant> {destination, true}));
    QVERIFY(!QFileInfo::exists(destination + ".zip"));

    // The archive is unpacked separately, because the import could hide a surplus entry by leaving
    // it out.
    ZipManager unpacker;
    QSignalSpy unpacked(&unpacker, &ZipManager::unPackageFinish);
    unpacker.unPackage(destination, archivePath("unpacked"), QString(), false);
    QVERIFY(unpacked.wait());
    QCOMPARE(QDir(archivePath("unpacked")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({"Images", "manifest.json", "profiles"}));

    QSignalSpy imported(m_store.get(), &VTProfileManager::sigImportProfile);
    QVERIFY(m_store->importProfile(destination));
    QVERIFY(imported.wait());
    const auto entry = imported.first().at(1).value<ProfileInformation>();
    const QJsonObject original = readJsonObject(scene.manifestPath);
    const QJsonObject copy = readJsonObject(entry.folderPath + "/manifest.json");
    // Compares the coordinates and, below, the settings, but not whole actions, because an import
    // gives each action a new identifier.
    QCOMPARE(copy.value("Actions").toObject().keys(), original.value("Actions").toObject().keys());
    QCOMPARE(copy.value("Actions").toObject().value("1,0").toObject().value("Settings"),
        original.value("Actions").toObject().value("1,0").toObject().value("Settings"));
    QCOMPARE(QDir(entry.folderPath + "/profiles").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    QCOMPARE(readBytes(entry.folderPath + "/Images/ICON.png"), QByteArray("png"));
}

// The second column separates two kinds of failure: false is a refusal by the call itself, true an
// export that begins and later reports false through the signal.
void TestProfileImport::exportFailuresAreReported_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("started");

    QTest::newRow("missing scene folder") << "missing" << false;
    QTest::newRow("empty destination") << "empty" << false;
    QTest::newRow("destination folder missing") << "nofolder" << true;
    QTest::newRow("a folder where the archive should go") << "folder" << true;
}

// Changes one thing per row in an otherwise working export: the source for "missing", the
// destination for the other three.
void TestProfileImport::exportFailuresAreReported()
{
    QFETCH(QString, failure);
    QFETCH(bool, started);
    const ProfileData scene = m_store->createProfile("Velk-RV50", QString());
    const QString source = failure == "missing" ? profilesFolder() + "/GONE.vtProfile" : scene.folderPath;
    QString destination = archivePath("Out.vantorProfile");
    if (failure == "empty")
        destination.clear();
    if (failure == "nofolder")
        destination = archivePath("absent/Out.vantorProfile");
    // Creates a folder that bears the archive's own name, so no file can be put there.
    if (failure == "folder")
        QVERIFY(QDir().mkpath(destination));

    QSignalSpy exported(m_store.get(), &VTProfileManager::sigExportProfile);
    QCOMPARE(m_store->exportProfile(source, destination), started);
    // A refused export ends here, since the answer has already been given by the return value.
    if (!started)
        return;
    QVERIFY(exported.wait());
    // The signal names the destination as it was passed in, together with the failed result.
    QCOMPARE(exported.first(), (QList<QVariant> {destination, false}));
    // A copy that failed leaves nothing half-done beside the user's files, not even the packed archive.
    QVERIFY(!QFileInfo::exists(destination + ".zip"));
}

// Supplies a QCoreApplication without a GUI, whose event loop the waits above depend on.
QTEST_GUILESS_MAIN(TestProfileImport)
#include "tst_profileimport.moc"
