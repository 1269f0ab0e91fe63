/*
 * Drives the profile store against a temporary profiles folder and checks the files it leaves, the
 * copies it holds in memory and its list of scenes per model. init builds a new folder and store
 * for each test and resets the application monitor and the saved current device, which live
 * outside the store. Many tests follow one path: create or hand-write a scene, change it through
 * the store, read the manifest straight from disk, then ask a second store on the same folder,
 * which knows just what was saved. Others feed in damaged, mistyped, linked or unwritable
 * manifests and check that the bytes on disk stay as they were.
 */
#include "appcore/packageenvelope.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "profiles/profiletestfiles.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/fullfilesystem.h"
#include "support/testenvironment.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <memory>

#include <sys/mount.h>

using namespace vt::test;

namespace {

// init saves this model as the current device. Tests that need a scene of another model use a
// different string, such as "Velk-RV50E".
const QString kModel = QStringLiteral("Velk-RV50");

} // namespace

class TestProfileStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void actionRoundTrip_data();
    void actionRoundTrip();
    void buttonActionGoesToButtonProfile();
    void slotsOnUncachedProfile();
    void failedSaveLeavesCacheAlone();
    void fullDiskKeepsTheManifest_data();
    void fullDiskKeepsTheManifest();
    void twoThreadsInsertIntoOnePage();
    void uniqueIdentifiersUnderTwoThreads();
    void copyNameSequence_data();
    void copyNameSequence();
    void newSceneFields_data();
    void newSceneFields();
    void pagesRepairOnLoad_data();
    void pagesRepairOnLoad();
    void pagesRepairOnImportedLoad_data();
    void pagesRepairOnImportedLoad();
    void badManifests_data();
    void badManifests();
    void wronglyTypedManifestsAreSkippedAndSaySo_data();
    void wronglyTypedManifestsAreSkippedAndSaySo();
    void linksOutOfTheProfilesFolderAreSkipped_data();
    void linksOutOfTheProfilesFolderAreSkipped();
    void legacyStateKeysAreMigrated();
    void profileFolderNamesAreChecked();
    void rebindingRemovesBeforeAdding();
    void renameReachesOtherModels();
    void packageFormSurvivesRename();
    void folderProfiles();
    void restartServesEveryProfileAndWritesNothing();
    void customImageNames();
    void displayOrder();
    void switchProfileChecksModel();
    void currentSceneAndPages();

private:
    QString profilesFolder() const { return m_dir->path() + QStringLiteral("/profiles"); }
    // Puts a scene on disk without the store's knowledge, for manifests the store would not write
    // itself. Returns the scene's folder.
    QString writeScene(const QString& name, const QJsonObject& manifest);

    // Declared before m_store, so the folder outlives the store in member destruction too.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VTProfileManager> m_store;
};

void TestProfileStore::initTestCase()
{
    prepareTestEnvironment();
    QDir().mkpath(Utilities::getVantorConfigPath());
}

void TestProfileStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<VTProfileManager>(profilesFolder());
    // The monitor is reached through a static accessor and so outlives a test. It is released here
    // so that registrations made by one test are not counted by the next.
    MonitorDisplayFrontApplicationTool::release();
    // loadCurrentProfileData takes no model, and currentSceneAndPages expects it to make a scene
    // of this one.
    Utilities::saveCurrentDevice(kModel);
    // Overwrites with empty values what an earlier test may have saved for this model, such as a
    // scene in a folder that is gone.
    Utilities::saveDeviceConfig(kModel, QString(), QString());
}

void TestProfileStore::cleanup()
{
    // The store is destroyed while its folder still exists.
    m_store.reset();
    m_dir.reset();
}

QString TestProfileStore::writeScene(const QString& name, const QJsonObject& manifest)
{
    const QString folder = profilesFolder() + QLatin1Char('/') + name;
    // The empty "profiles" folder matters to linksOutOfTheProfilesFolderAreSkipped, which removes
    // it and puts a link in its place.
    QDir().mkpath(folder + QStringLiteral("/profiles"));
    writeJsonObject(folder + QStringLiteral("/manifest.json"), manifest);
    return folder;
}

void TestProfileStore::actionRoundTrip_data()
{
    QTest::addColumn<QByteArray>("action");
    // Tells whether the stored object must have an "Actions" key. A plain action must not gain an
    // empty one.
    QTest::addColumn<bool>("keepsChildren");

    QTest::newRow("hotkey") << QByteArray(R"({"UUID":"com.corvel.vantor.system.hotkey",
        "Settings":{"Coalesce":true,"Hotkeys":[]},"States":[{"Image":"Images/hotkey"}],"Controller":"Keypad"})")
                            << false;
    QTest::newRow("plugin action with a state") << QByteArray(R"({"UUID":"com.example.counter","State":1,
        "States":[{"Title":"a"},{"Title":"b"}],"Settings":{"count":3}})")
                                                << false;
    QTest::newRow("multi-action with child actions") << QByteArray(R"({"UUID":"com.corvel.vantor.multiactions.routine",
        "Settings":{"enablingCycle":0},"Actions":[
            {"UUID":"com.corvel.vantor.system.open","ActionID":"c1","Settings":{"path":"/bin/true"}},
            {"UUID":"com.corvel.vantor.multiactions.delay","ActionID":"c2","Settings":{"delay":1000},
             "MultiActionDelays":{"Delay1":1,"Delay2":100}}]})")
                                                     << true;
    QTest::newRow("knob group with items") << QByteArray(R"({"UUID":"com.corvel.vantor.system.KnobOperatingGroup",
        "Settings":{"Index":-1},"Controller":"Knob","Actions":[{"UUID":"com.corvel.vantor.system.volume","ActionID":"k1"}]})")
                                           << true;
}

// Takes one action through its whole life on a page: insert, read by a second store, replace,
// remove, and a second removal that must fail. After each change the file is read directly, so a
// store that updated just its memory would be caught.
void TestProfileStore::actionRoundTrip()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, keepsChildren);

    const ProfileData scene = m_store->createProfile(kModel, QString());
    QVERIFY(!scene.isEmpty());
    const ProfileData page = m_store->createPageProfile(kModel, scene.folderName, QJsonObject());
    QVERIFY(!page.isEmpty());

    ActionData record = Utilities::QJsonObjectToActionData(QJsonDocument::fromJson(action).object());
    // Position and identifier are not in the row's JSON as a rule, so they are set here, after the
    // conversion.
    record.coordinates = QStringLiteral("2,0");
    record.actionID = m_store->getTheUniqueActionID();
    QVERIFY(m_store->onInsertAction(page.folderName, page.folderPath, record));

    const QJsonObject onDisk = readJsonObject(page.manifestPath).value("Actions").toObject();
    QCOMPARE(onDisk.keys(), QStringList {"2,0"});
    QCOMPARE(onDisk.value("2,0").toObject(), Utilities::getActionDataObject(record));
    // The comparison above uses the store's own conversion on both sides, so the key is checked
    // here against the row as well.
    QCOMPARE(onDisk.value("2,0").toObject().contains("Actions"), keepsChildren);

    // A second store reads it back from disk as a fresh start would.
    VTProfileManager reloaded(profilesFolder());
    // Loading the scene is enough to reach its page: the page is never loaded by name here.
    QVERIFY(!reloaded.loadProfile(scene.folderName).isEmpty());
    const ActionData back = reloaded.onGetAction(page.folderName, page.folderPath, 2, 0);
    QCOMPARE(back.coordinates, QStringLiteral("2,0"));
    QCOMPARE(back.actionID, record.actionID);
    QCOMPARE(back.uuid, record.uuid);
    QCOMPARE(back.settings, record.settings);
    QCOMPARE(back.state, record.state);
    QCOMPARE(back.states, record.states);
    QCOMPARE(back.controller, record.controller);
    // Holds for the rows with children too: the record leaves them out, though the file has them.
    // Code that needs the items must read the manifest object.
    QVERIFY(back.actions.isEmpty());

    // Inserting again at the key replaces the whole object.
    ActionData smaller = record;
    smaller.settings = QJsonObject();
    QVERIFY(reloaded.onInsertAction(page.folderName, page.folderPath, smaller));
    // Compared with an empty object and not with isEmpty, because a missing "Settings" would give
    // an undefined value, which is not equal to {}.
    QCOMPARE(readJsonObject(page.manifestPath).value("Actions").toObject().value("2,0").toObject().value("Settings"),
        QJsonValue(QJsonObject()));

    QVERIFY(reloaded.onRemoveAction(page.folderName, page.folderPath, 2, 0));
    QVERIFY(readJsonObject(page.manifestPath).value("Actions").toObject().isEmpty());
    // The removal has to reach the loaded copy as well as the file.
    QVERIFY(reloaded.getProfileData(page.folderName, page.folderPath)
                .manifestObject()
                .value("Actions")
                .toObject()
                .isEmpty());

    const QByteArray before = readBytes(page.manifestPath);
    // Removing what is not there returns false and leaves the file byte for byte as it was.
    QVERIFY(!reloaded.onRemoveAction(page.folderName, page.folderPath, 2, 0));
    QCOMPARE(readBytes(page.manifestPath), before);
}

// An action with the controller "btn" is stored in the button profile named by its icon field,
// whatever folder the caller passes.
void TestProfileStore::buttonActionGoesToButtonProfile()
{
    // The folder name is built from the model alone; the serial "SN1" does not appear in it.
    const auto [name, path] = m_store->createBtnProfile(QStringLiteral("Velk-RV90"), QStringLiteral("SN1"));
    QCOMPARE(name, QStringLiteral("btn_Velk-RV90"));
    QCOMPARE(path, QDir::toNativeSeparators(profilesFolder() + QStringLiteral("/btn_Velk-RV90")));
    // A second call finds the existing profile and returns the same path.
    QCOMPARE(m_store->createBtnProfile(QStringLiteral("Velk-RV90"), QStringLiteral("SN1")).second, path);

    ActionData action;
    action.coordinates = QStringLiteral("5,0");
    action.controller = QStringLiteral("btn");
    action.icon = name;
    action.uuid = QStringLiteral("com.corvel.vantor.profile.rotate");
    // The folder name and path are deliberately useless, so success proves that they were not used
    // for the choice.
    QVERIFY(m_store->onInsertAction(QStringLiteral("some page"), QStringLiteral("/nowhere"), action));
    QVERIFY(readJsonObject(path + QStringLiteral("/manifest.json")).value("Actions").toObject().contains("5,0"));

    // The icon becomes part of a path here, so a value that climbs out of the profiles folder has
    // to be refused.
    action.icon = QStringLiteral("../btn_Velk-RV90");
    QVERIFY(!m_store->onInsertAction(QString(), QString(), action));
}

// A profile that was never created or loaded is not made on the fly: the three changing calls
// return false, and the reading one gives a record with empty fields.
void TestProfileStore::slotsOnUncachedProfile()
{
    ActionData action;
    action.coordinates = QStringLiteral("0,0");
    QVERIFY(!m_store->onInsertAction(QStringLiteral("X.vtProfile"), profilesFolder() + "/X.vtProfile", action));
    QVERIFY(!m_store->onRemoveAction(QStringLiteral("X.vtProfile"), profilesFolder() + "/X.vtProfile", 0, 0));
    QVERIFY(!m_store->onUpdateActionTmpData(QStringLiteral("X.vtProfile"), profilesFolder() + "/X.vtProfile", action));
    const ActionData none
        = m_store->onGetAction(QStringLiteral("X.vtProfile"), profilesFolder() + "/X.vtProfile", 0, 0);
    QVERIFY(none.actionID.isEmpty());
    QVERIFY(none.uuid.isEmpty());
}

void TestProfileStore::failedSaveLeavesCacheAlone()
{
    const ProfileData scene = m_store->createProfile(kModel, QString());
    const ProfileData page = m_store->createPageProfile(kModel, scene.folderName, QJsonObject());
    // A folder where the manifest should be makes every write of it fail.
    QVERIFY(QFile::remove(page.manifestPath));
    QVERIFY(QDir().mkdir(page.manifestPath));

    ActionData action;
    action.coordinates = QStringLiteral("1,1");
    action.uuid = QStringLiteral("com.corvel.vantor.system.open");
    QVERIFY(!m_store->onInsertAction(page.folderName, page.folderPath, action));
    // The insert must not stay in memory after a failed save, or the store would show an action
    // that a restart loses. A full disk is treated differently, see fullDiskKeepsTheManifest.
    QVERIFY(!m_store->getProfileData(page.folderName, page.folderPath)
                 .manifestObject()
                 .value("Actions")
                 .toObject()
                 .contains("1,1"));

    // The temporary form is meant for the cache only, so it does not care about the file.
    QVERIFY(m_store->onUpdateActionTmpData(page.folderName, page.folderPath, action));
    QVERIFY(m_store->getProfileData(page.folderName, page.folderPath)
                .manifestObject()
                .value("Actions")
                .toObject()
                .contains("1,1"));
}

void TestProfileStore::fullDiskKeepsTheManifest_data()
{
    // Chooses how writing is made to fail: by filling the file system, or by remounting it
    // read-only.
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("full disk") << false;
    QTest::newRow("read-only home") << true;
}

// When the disk is full or read-only, an edit is accepted and held in memory, and the store writes
// it by itself once it can. The test checks the waiting state first, then gives the space back and
// checks the file.
void TestProfileStore::fullDiskKeepsTheManifest()
{
    QFETCH(bool, readOnly);
    FullFileSystem disk;
    QVERIFY(disk.isValid());
    // Remounting needs a mount of the test's own. Without one the full-disk row still runs and
    // just the read-only row is skipped.
    if (readOnly && !disk.isMounted())
        QSKIP("needs a file system of its own (mounting a tmpfs is not allowed here)");
    VTProfileManager store(disk.filePath("profiles"));
    // Created while writing still works, so there is a whole manifest whose bytes can be compared
    // later.
    const ProfileData scene = store.createProfile(kModel, QString());
    QVERIFY(!scene.isEmpty());
    const QByteArray before = readBytes(scene.manifestPath);
    const QByteArray mountPoint = QFile::encodeName(disk.path());
    // For a remount the kernel ignores the source and the type, so null is passed for both. Adding
    // MS_RDONLY turns writing off.
    if (readOnly)
        QCOMPARE(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    else
        QVERIFY(disk.fill());
    QSignalSpy stopped(&store, &VTProfileManager::sigSavingStopped);
    QSignalSpy resumed(&store, &VTProfileManager::sigSavingResumed);

    ActionData action;
    action.coordinates = QStringLiteral("1,1");
    action.uuid = QStringLiteral("com.corvel.vantor.system.open");
    // Large enough to pass the file-size limit, small enough to sit in the write buffer until the final flush.
    action.settings = QJsonObject {{"path", QString(4000, QLatin1Char('x'))}};
    // Announced in advance because Qt Test fails a test whose expected message never comes. The
    // insert must therefore log the failure, though it returns true.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("manifest.json"));
    // Taken, and kept in memory while the disk is full: the old file stays whole, nothing half written beside it.
    QVERIFY(store.onInsertAction(scene.folderName, scene.folderPath, action));
    QCOMPARE(readBytes(scene.manifestPath), before);
    // Hidden files are listed too, so a temporary file left by the failed write would show up.
    QCOMPARE(QDir(scene.folderPath).entryList(QDir::Files | QDir::Hidden), QStringList {"manifest.json"});
    const auto holdsTheAction
        = [](const QJsonObject& manifest) { return manifest.value("Actions").toObject().contains("1,1"); };
    QVERIFY(holdsTheAction(store.getProfileData(scene.folderName, scene.folderPath).manifestObject()));
    // Reading by path must also give the waiting version, not the older one that is still in the
    // file.
    QVERIFY(holdsTheAction(store.readProfile(scene.manifestPath).object()));
    QCOMPARE(stopped.count(), 1);
    // The signal names the scene by its folder path.
    QCOMPARE(stopped.first().at(0).toString(), scene.folderPath);

    // A second edit of the same scene while full builds on the first.
    action.coordinates = QStringLiteral("2,1");
    QVERIFY(store.onInsertAction(scene.folderName, scene.folderPath, action));
    // Still one: the signal marks the change from saving to not saving, and is not repeated for
    // each edit that has to wait.
    QCOMPARE(stopped.count(), 1);

    // MS_REMOUNT without MS_RDONLY makes the mount writable again; in the other row the space is
    // given back.
    if (readOnly)
        QCOMPARE(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT, nullptr), 0);
    else
        disk.release();
    // No store method is called in between, so the store has to try again on its own. The wait
    // ends as soon as the signal comes, after 30 seconds at the latest.
    QVERIFY(resumed.wait(30000));
    const QJsonObject stored = readJsonObject(scene.manifestPath);
    QVERIFY(holdsTheAction(stored));
    // Both waiting edits arrive in the file, which shows that the second was built on the first
    // and not on the old manifest.
    QVERIFY(stored.value("Actions").toObject().contains("2,1"));
    QCOMPARE(QDir(scene.folderPath).entryList(QDir::Files | QDir::Hidden), QStringList {"manifest.json"});
}

// Each insert reads, changes and writes the same manifest, so two threads without a common lock
// would overwrite each other's actions. Lost ones show as a count below 80.
void TestProfileStore::twoThreadsInsertIntoOnePage()
{
    const ProfileData scene = m_store->createProfile(kModel, QString());
    const ProfileData page = m_store->createPageProfile(kModel, scene.folderName, QJsonObject());
    constexpr int perThread = 40;
    // Each thread fills its own row: the first writes "0,0" to "39,0", the second "0,1" to "39,1".
    // No key is shared, so a missing one cannot be a plain replacement.
    auto insertRow = [this, &page](int row) {
        // Successes are counted because QVERIFY returns without a value, which does not fit a
        // lambda that returns int.
        int inserted = 0;
        for (int column = 0; column < perThread; ++column) {
            ActionData action;
            action.coordinates = ActionData::coordinatesKey(column, row);
            action.uuid = QStringLiteral("com.corvel.vantor.system.open");
            action.actionID = m_store->getTheUniqueActionID();
            inserted += m_store->onInsertAction(page.folderName, page.folderPath, action) ? 1 : 0;
        }
        return inserted;
    };
    QFuture<int> first = QtConcurrent::run(insertRow, 0);
    QFuture<int> second = QtConcurrent::run(insertRow, 1);
    // result blocks until its thread is done, so the counts below see the finished page.
    QCOMPARE(first.result() + second.result(), 2 * perThread);

    QCOMPARE(readJsonObject(page.manifestPath).value("Actions").toObject().size(), 2 * perThread);
    // File and memory are both counted, since an update could be lost in one and not in the other.
    QCOMPARE(
        m_store->getProfileData(page.folderName, page.folderPath).manifestObject().value("Actions").toObject().size(),
        2 * perThread);
}

// Identifiers drawn by two threads at once must differ from each other and from the one already
// placed in a scene.
void TestProfileStore::uniqueIdentifiersUnderTwoThreads()
{
    const ProfileData scene = m_store->createProfile(kModel, QString());
    ActionData placed;
    placed.coordinates = QStringLiteral("0,0");
    placed.actionID = m_store->getTheUniqueActionID();
    QVERIFY(m_store->onInsertAction(scene.folderName, scene.folderPath, placed));

    // 1500 from each thread, so the set must hold 3000 entries; one repeated value would make it
    // smaller.
    constexpr int perThread = 1500;
    auto draw = [this] {
        QStringList ids;
        for (int i = 0; i < perThread; ++i)
            ids.append(m_store->getTheUniqueActionID());
        return ids;
    };
    QFuture<QStringList> first = QtConcurrent::run(draw);
    QFuture<QStringList> second = QtConcurrent::run(draw);
    const QStringList all = first.result() + second.result();

    const QSet<QString> distinct(all.cbegin(), all.cend());
    QCOMPARE(distinct.size(), 2 * perThread);
    QVERIFY(!distinct.contains(placed.actionID));
    // Five groups of 8, 4, 4, 4 and 12 characters, lower case, with letters beyond f allowed.
    // Folder names have the same shape in upper case.
    static const QRegularExpression form(
        QStringLiteral("^[a-z0-9]{8}-[a-z0-9]{4}-[a-z0-9]{4}-[a-z0-9]{4}-[a-z0-9]{12}$"));
    for (const QString& id : all)
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
}

void TestProfileStore::copyNameSequence_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    // The name to be used when "name" is wanted and "existing" are the names the model's scenes
    // already have.
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name stays") << QStringList {"Other"} << "Scene"
                                     << "Scene";
    QTest::newRow("first clash adds the copy text") << QStringList {"Scene"} << "Scene"
                                                    << "Scene 的副本";
    QTest::newRow("then numbered") << QStringList {"Scene", "Scene 的副本"} << "Scene"
                                   << "Scene 的副本 1";
    // The plain copy and numbers 1 and 2 are taken, so the search goes on to 3.
    QTest::newRow("first free number") << QStringList {"Scene", "Scene 的副本", "Scene 的副本 1", "Scene 的副本 2"}
                                       << "Scene"
                                       << "Scene 的副本 3";
    QTest::newRow("case-sensitive") << QStringList {"scene"} << "Scene"
                                    << "Scene";
    // The suffix is added even to an empty name, so what comes back can be shown in a list.
    QTest::newRow("empty name is never returned") << QStringList {""} << ""
                                                  << " 的副本";
}

void TestProfileStore::copyNameSequence()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    int n = 0;
    for (const QString& taken : existing) {
        // Each entry gets its own identifier, S0, S1 and so on, because the list takes one
        // identifier once per model and would drop the later names.
        const QString id = QStringLiteral("S%1.vtProfile").arg(n++);
        // This fills just the list in memory. No folder is made, so names are judged by the list
        // and not by the disk.
        m_store->insertManifestProfileName(
            ProfileInformation(id, profilesFolder() + "/" + id, kModel, taken, QString()));
    }
    // Another model's scenes do not take names away.
    m_store->insertManifestProfileName(ProfileInformation("O.vtProfile", "/o", "Velk-RV50E", name, QString()));
    // QTEST compares with the column "expected" of the current row.
    QTEST(m_store->getNewManifestProfileCopyName(kModel, name), "expected");
    // An empty name never counts as existing, even in the row whose list holds one. The comparison
    // is case-sensitive, so "scene" does not block "Scene".
    QCOMPARE(m_store->existedProfileName(ProfileInformation(QString(), QString(), kModel, name, QString())),
        !name.isEmpty() && existing.contains(name));
}

// Which fields a new manifest gets depends on the model: one row starts with a page list, two with
// theme fields, and the ordinary model with neither.
void TestProfileStore::newSceneFields_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("hasPages");
    QTest::addColumn<bool>("hasTheme");

    QTest::newRow("ordinary model") << kModel << false << false;
    QTest::newRow("Vantor-L760 starts with its pages") << "Vantor-L760" << true << false;
    QTest::newRow("Vantor[L717] has theme fields") << "Vantor[L717]" << false << true;
    QTest::newRow("OPTERAX_HOME has theme fields") << "OPTERAX_HOME" << false << true;
}

void TestProfileStore::newSceneFields()
{
    QFETCH(QString, model);
    QFETCH(bool, hasPages);
    QFETCH(bool, hasTheme);

    const ProfileData scene = m_store->createProfile(model, QStringLiteral("SN"));
    QVERIFY(!scene.isEmpty());
    // Upper case with the ".vtProfile" suffix, unlike action identifiers. The suffix is needed,
    // since profileFolderNamesAreChecked expects folders without it to be refused.
    static const QRegularExpression form(
        QStringLiteral("^[A-Z0-9]{8}-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{12}\\.vtProfile$"));
    QVERIFY(form.match(scene.folderName).hasMatch());
    QVERIFY(QFileInfo(scene.folderPath + "/profiles").isDir());
    QVERIFY(QFileInfo(scene.folderPath + "/Images").isDir());

    const QJsonObject manifest = readJsonObject(scene.folderPath + "/manifest.json");
    QCOMPARE(manifest.value("DeviceUUID").toString(), model);
    QCOMPARE(manifest.value("Version").toString(), QStringLiteral("1.0"));
    QVERIFY(manifest.value("Actions").isObject());
    QCOMPARE(manifest.contains("Pages"), hasPages);
    if (hasPages) {
        // The scene is its own first page, so Current and the single list entry are both its
        // folder name.
        QCOMPARE(manifest.value("Pages").toObject(),
            (QJsonObject {{"Current", scene.folderName}, {"Pages", QJsonArray {scene.folderName}}}));
    }
    QCOMPARE(manifest.contains("ThemeBackgroundRotateAngle"), hasTheme);
    // A scene without a "Pages" object gives an empty result and not a list with itself in it.
    QCOMPARE(m_store->getProfilePages(scene.folderName, scene.folderPath).isEmpty(), !hasPages);

    // Listed at once, under the model's key.
    const QList<ProfileInformation> listed = m_store->getManifestProfileNameList().value(model);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().profileID, scene.folderName);
    QCOMPARE(listed.first().name, scene.name);
}

void TestProfileStore::pagesRepairOnLoad_data()
{
    // SELF stands for the scene's folder name, which the test fills in. The text null means that
    // the manifest has no "Pages" key.
    QTest::addColumn<QByteArray>("pages");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no pages object stays without one") << QByteArray("null") << QByteArray("null");
    // GONE is not among OLD and P2, so Current falls back to the scene itself. The first entry is
    // taken for the scene's old name and replaced, and P2 stays.
    QTest::newRow("current names no page") << QByteArray(R"({"Current":"GONE","Pages":["OLD","P2"]})")
                                           << QByteArray(R"({"Current":"SELF","Pages":["SELF","P2"]})");
    // A missing list is built with the scene as its single page.
    QTest::newRow("empty current and no pages")
        << QByteArray(R"({"Current":""})") << QByteArray(R"({"Current":"SELF","Pages":["SELF"]})");
    // Current is found in the list, so nothing is changed, and a long list is not cut.
    QTest::newRow("valid current keeps seven pages")
        << QByteArray(R"({"Current":"P2","Pages":["SELF","P2","P3","P4","P5","P6","P7"]})")
        << QByteArray(R"({"Current":"P2","Pages":["SELF","P2","P3","P4","P5","P6","P7"]})");
}

// Loading repairs the page list and saves the repair, so the file and the loaded scene must agree
// afterwards.
void TestProfileStore::pagesRepairOnLoad()
{
    QFETCH(QByteArray, pages);
    QFETCH(QByteArray, expected);
    const QString self = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001.vtProfile");
    // The text is wrapped in an array so that parsing it and taking the first element yields a
    // QJsonValue to insert or compare.
    auto withSelf = [&self](QByteArray text) {
        return QJsonDocument::fromJson("[" + text.replace("SELF", self.toUtf8()) + "]").array().first();
    };

    QJsonObject manifest = json(R"({"Actions":{},"DeviceUUID":"Velk-RV50","Name":"A","ThemeBackground":"bg.png"})");
    if (pages != "null")
        manifest.insert("Pages", withSelf(pages));
    const QString folder = writeScene(self, manifest);

    const ProfileData loaded = m_store->loadProfile(self);
    QCOMPARE(loaded.folderName, self);
    QCOMPARE(loaded.themeBackground, QStringLiteral("bg.png"));
    // The manifest has no angle, so the value falls back to 0.
    QCOMPARE(loaded.themeBackgroundRotateAngle, 0);
    const QJsonValue onDisk = readJsonObject(folder + "/manifest.json").value("Pages");
    // A missing key reads as undefined, which is not equal to null. The first row therefore also
    // fails if the store writes "Pages": null.
    QCOMPARE(onDisk, expected == "null" ? QJsonValue(QJsonValue::Undefined) : withSelf(expected));
    QCOMPARE(loaded.manifestObject().value("Pages"), onDisk);
}

// After an import the folder has a new name while the list still starts with the old one, so the
// first entry is replaced even when Current is valid.
void TestProfileStore::pagesRepairOnImportedLoad_data()
{
    QTest::addColumn<QByteArray>("pages");
    QTest::addColumn<QByteArray>("expected");

    // OLD becomes SELF in the list, and Current, which pointed at it, has to follow or it would
    // name no page.
    QTest::newRow("current on the old first page follows it") << QByteArray(
        R"({"Current":"OLD","Pages":["OLD","P2"]})") << QByteArray(R"({"Current":"SELF","Pages":["SELF","P2"]})");
    // An ordinary load would have no reason to touch this list, as Current is in it. Here OLD is
    // replaced all the same, while Current stays on P2.
    QTest::newRow("current on another page stays") << QByteArray(R"({"Current":"P2","Pages":["OLD","P2"]})")
                                                   << QByteArray(R"({"Current":"P2","Pages":["SELF","P2"]})");
    QTest::newRow("empty current") << QByteArray(R"({"Current":"","Pages":["OLD"]})")
                                   << QByteArray(R"({"Current":"SELF","Pages":["SELF"]})");
    // There is no first entry to replace, so Current keeps X although no page has that name. An
    // ordinary load builds a list when the key is missing.
    QTest::newRow("empty pages list is left alone")
        << QByteArray(R"({"Current":"X","Pages":[]})") << QByteArray(R"({"Current":"X","Pages":[]})");
}

void TestProfileStore::pagesRepairOnImportedLoad()
{
    QFETCH(QByteArray, pages);
    QFETCH(QByteArray, expected);
    const QString self = QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002.vtProfile");
    QJsonObject manifest = json(R"({"Actions":{},"DeviceUUID":"Velk-RV50","Name":"I"})");
    manifest.insert("Pages", QJsonDocument::fromJson(pages).object());
    const QString folder = writeScene(self, manifest);
    // Gives the page P2 a folder for the rows that list it.
    writeJsonObject(folder + "/profiles/P2/manifest.json", json(R"({"Actions":{}})"));

    const ProfileData loaded = m_store->loadImportedProfile(self);
    QVERIFY(!loaded.isEmpty());
    QByteArray want = expected;
    want.replace("SELF", self.toUtf8());
    QCOMPARE(
        readJsonObject(folder + "/manifest.json").value("Pages").toObject(), QJsonDocument::fromJson(want).object());
}

// Manifests that cannot be read at all: absent, empty, cut off, a list where an object is due, or
// a package that is one byte short.
void TestProfileStore::badManifests_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("missing") << "manifest.json" << false << QByteArray();
    QTest::newRow("empty") << "manifest.json" << true << QByteArray();
    QTest::newRow("not JSON") << "manifest.json" << true << QByteArray("{\"Actions\": {");
    QTest::newRow("JSON of the wrong shape") << "manifest.json" << true << QByteArray("[1, 2, 3]");
    // A complete envelope is built first and then loses its last byte, so the length is the one
    // thing wrong with it.
    const QByteArray envelope = PackageEnvelope::encode(R"({"Actions":{},"DeviceUUID":"Velk-RV50"})");
    QTest::newRow("truncated package") << "manifest.loadingPackage" << true << envelope.left(envelope.size() - 1);
}

// The three ways of reading must each return an empty result and leave the folder alone: nothing
// repaired, nothing deleted and no default manifest put in its place.
void TestProfileStore::badManifests()
{
    QFETCH(QString, fileName);
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    const QString name = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003.vtProfile");
    const QString folder = profilesFolder() + "/" + name;
    const QString file = folder + "/" + fileName;
    QVERIFY(QDir().mkpath(folder));
    if (present)
        QVERIFY(writeBytes(file, content));

    QVERIFY(m_store->loadProfile(name).isEmpty());
    QVERIFY(m_store->loadImportedProfile(name).isEmpty());
    QVERIFY(m_store->readProfile(folder + "/manifest.json").isEmpty());
    QCOMPARE(QFileInfo::exists(file), present);
    QCOMPARE(readBytes(file), content);
    // Counts folders and hidden entries too, so a subfolder or a side file made while loading
    // would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), present ? 1 : 0);
}

void TestProfileStore::wronglyTypedManifestsAreSkippedAndSaySo_data()
{
    QTest::addColumn<QByteArray>("content");
    // The field that the log line has to name. These manifests parse as objects, so without that
    // name it would be hard to tell why the scene is missing.
    QTest::addColumn<QString>("field");

    QTest::newRow("model that is a number") << QByteArray(R"({"Actions":{},"DeviceUUID":7})") << "DeviceUUID";
    // A missing model is handled like one of the wrong type.
    QTest::newRow("no model") << QByteArray(R"({"Actions":{},"Name":"A"})") << "DeviceUUID";
    QTest::newRow("actions that are a list") << QByteArray(R"({"Actions":[],"DeviceUUID":"Velk-RV50"})") << "Actions";
    QTest::newRow("name that is an object")
        << QByteArray(R"({"Actions":{},"DeviceUUID":"Velk-RV50","Name":{}})") << "Name";
    QTest::newRow("pages that are a list")
        << QByteArray(R"({"Actions":{},"DeviceUUID":"Velk-RV50","Pages":["X"]})") << "Pages";
}

void TestProfileStore::wronglyTypedManifestsAreSkippedAndSaySo()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, field);
    const QString name = QStringLiteral("FFFFFFFF-0000-0000-0000-000000000006.vtProfile");
    const QString file = profilesFolder() + "/" + name + "/manifest.json";
    QVERIFY(writeBytes(file, content));

    const QRegularExpression line("^Skipped the scene .*" + name + ".*: \"" + field + "\" is ");
    // Fails the test if the line is not logged, so a scene cannot be skipped silently.
    QTest::ignoreMessage(QtCriticalMsg, line);
    QVERIFY(m_store->loadProfile(name).isEmpty());
    // An announcement covers one message, so the second load needs its own.
    QTest::ignoreMessage(QtCriticalMsg, line);
    QVERIFY(m_store->loadImportedProfile(name).isEmpty());
    QCOMPARE(readBytes(file), content);
}

void TestProfileStore::linksOutOfTheProfilesFolderAreSkipped_data()
{
    QTest::addColumn<QString>("linked");
    QTest::newRow("scene folder") << "scene";
    QTest::newRow("scene manifest") << "manifest";
    QTest::newRow("page folder") << "page";
    QTest::newRow("folder of the pages") << "pages";
}

// Puts a symbolic link at one of four places, pointing out of the profiles folder, and checks that
// the store neither loads nor writes through it. A linked scene is skipped whole; a linked page
// leaves its scene usable.
void TestProfileStore::linksOutOfTheProfilesFolderAreSkipped()
{
    QFETCH(QString, linked);
    const QString name = QStringLiteral("DDDDDDDD-0000-0000-0000-000000000004.vtProfile");
    const QString page = QStringLiteral("EEEEEEEE-0000-0000-0000-000000000005.vtProfile");
    const QString folder = profilesFolder() + "/" + name;
    const QString pageFolder = folder + "/profiles/" + page;
    // With "pages" the whole "profiles" folder is the link, so the target needs one more level:
    // folder/profiles/<page>/manifest.json has to lead to elsewhere/<page>/manifest.json.
    const QString outside
        = linked == "pages" ? QString(m_dir->path() + "/elsewhere/" + page) : m_dir->path() + "/outside";
    // A current page that names no page is repaired, and so written, as the scene loads.
    const QJsonObject manifest = json(R"({"Actions":{},"DeviceUUID":"Velk-RV50","Name":"Linked",
        "Pages":{"Current":"GONE","Pages":["OLD"]}})");
    QVERIFY(writeJsonObject(outside + "/manifest.json", manifest));
    QVERIFY(QDir().mkpath(profilesFolder()));
    if (linked == "scene") {
        QVERIFY(QFile::link(outside, folder));
    } else if (linked == "manifest") {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(outside + "/manifest.json", folder + "/manifest.json"));
    } else {
        // The scene itself is a normal folder in these two cases, so it must still load.
        writeScene(name, json(R"({"Actions":{},"DeviceUUID":"Velk-RV50","Name":"Linked"})"));
        // For the other case, rmdir works because writeScene leaves "profiles" empty; the link
        // then takes its name.
        if (linked == "page")
            QVERIFY(QFile::link(outside, pageFolder));
        else
            QVERIFY(QDir(folder).rmdir("profiles") && QFile::link(m_dir->path() + "/elsewhere", folder + "/profiles"));
    }
    const QByteArray before = readBytes(outside + "/manifest.json");

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Skipped .* a symbolic link leads from it out of"));
    // True for both "page" and "pages". In these cases the insert below aims at the page,
    // otherwise at the scene.
    const bool pageLinked = linked.startsWith("page");
    QCOMPARE(m_store->loadProfile(name).isEmpty(), !pageLinked);
    ActionData record;
    record.coordinates = QStringLiteral("1,0");
    record.uuid = QStringLiteral("com.corvel.vantor.system.open");
    record.actionID = m_store->getTheUniqueActionID();
    // Skipping at load is not enough: a caller that passes the linked folder's name and path
    // directly must be refused as well.
    QVERIFY(!m_store->onInsertAction(pageLinked ? page : name, pageLinked ? pageFolder : folder, record));
    // Unchanged bytes show that neither the page repair at loading nor the insert reached the file
    // outside.
    QCOMPARE(readBytes(outside + "/manifest.json"), before);
}

// Old short keys in "States" are renamed as a manifest is read. The test uses readProfile alone,
// so the change does not depend on the scene being loaded.
void TestProfileStore::legacyStateKeysAreMigrated()
{
    const QString name = QStringLiteral("DDDDDDDD-0000-0000-0000-000000000004.vtProfile");
    // The outer size is the string "14" and the inner one the number 9, so both forms have to come
    // out as numbers.
    const QString folder = writeScene(name, json(R"({"DeviceUUID":"Velk-RV50","Actions":{"0,0":{"UUID":"u",
        "States":[{"TitleShow":false,"FFamily":"Serif","FStyle":"Bold","FSize":"14","FUnderline":true,"Title":"t"}],
        "Actions":[{"UUID":"c","States":[{"FSize":9}]}]}}})"));
    const QJsonObject action
        = m_store->readProfile(folder + "/manifest.json").object()["Actions"].toObject()["0,0"].toObject();
    // Whole objects are compared, so a leftover old key or a default added for a missing one would
    // fail.
    QCOMPARE(action["States"].toArray().first().toObject(),
        json(
            R"({"ShowTitle":false,"FontFamily":"Serif","FontStyle":"Bold","FontSize":14,"FontUnderline":true,"Title":"t"})"));
    // States of child actions are renamed too, and just the key that was present appears.
    QCOMPARE(action["Actions"].toArray().first().toObject()["States"].toArray().first().toObject(),
        json(R"({"FontSize":9})"));
}

void TestProfileStore::profileFolderNamesAreChecked()
{
    // The folder exists and its manifest is good, so the refusals below come from the name and not
    // from a missing file.
    writeScene(QStringLiteral("NOSUFFIX"), json(R"({"Actions":{},"DeviceUUID":"Velk-RV50"})"));
    QVERIFY(m_store->createPageProfile(kModel, QStringLiteral("NOSUFFIX"), {}).isEmpty());
    QVERIFY(m_store->createPageProfile(kModel, QString(), {}).isEmpty());
    QVERIFY(m_store->createPageProfile(kModel, QStringLiteral("../x.vtProfile"), {}).isEmpty());
    QVERIFY(m_store->loadProfile(QStringLiteral("NOSUFFIX")).isEmpty());
    QVERIFY(!m_store->getAllMainVTProfileNames().contains(QStringLiteral("NOSUFFIX")));
    // ".." would mean the folder above the profiles folder. Were it accepted, the temporary folder
    // with all its scenes would be deleted.
    QVERIFY(!m_store->deleteProfile(QStringLiteral("..")));
    QVERIFY(QFileInfo(profilesFolder() + "/NOSUFFIX").isDir());

    const ProfileData scene = m_store->createProfile(kModel, QString());
    // The scene is valid here, so the unknown model is what causes the refusal. The next line
    // makes the same call with a known model and succeeds.
    QVERIFY(m_store->createPageProfile(QStringLiteral("NoSuchModel"), scene.folderName, {}).isEmpty());
    QVERIFY(!m_store->createPageProfile(kModel, scene.folderName, {}).isEmpty());
}

// Binds a scene to an application, then changes, repeats, renames and ends the binding. The
// monitor's list must hold one entry for the scene throughout, and an entry that belongs to
// another scene must survive.
void TestProfileStore::rebindingRemovesBeforeAdding()
{
    const ProfileData scene = m_store->createProfile(kModel, QString());
    MonitorDisplayFrontApplicationTool* monitor = MonitorDisplayFrontApplicationTool::instance();
    ProfileInformation entry = m_store->getManifestProfileNameList().value(kModel).first();
    // Asks the monitor again at each use, since a list fetched once would not show later changes.
    auto registered = [monitor] { return monitor->getMonitorApplications(); };

    entry.appIdentifier = QStringLiteral("/usr/bin/appA");
    m_store->saveProfileAppIdentifier(entry);
    QCOMPARE(registered().size(), 1);
    QCOMPARE(
        readJsonObject(scene.folderPath + "/manifest.json").value("AppIdentifier").toString(), entry.appIdentifier);

    entry.appIdentifier = QStringLiteral("/usr/bin/appB");
    m_store->saveProfileAppIdentifier(entry);
    QCOMPARE(registered().size(), 1);
    // Had the old binding not been removed, the count would be 2 with appA still there.
    QCOMPARE(registered().first().appIdentifier, QStringLiteral("/usr/bin/appB"));

    // Same application again, then a new name: had the new registration come first, the removal of the old one
    // would have ended it.
    m_store->saveProfileAppIdentifier(entry);
    QCOMPARE(registered().size(), 1);
    entry.name = QStringLiteral("Renamed");
    m_store->renameManifestProfileName(entry);
    QCOMPARE(registered().size(), 1);
    // The registration holds a copy of the name, so a rename has to renew it.
    QCOMPARE(registered().first().name, QStringLiteral("Renamed"));
    QCOMPARE(m_store->getProfileData(scene.folderName, scene.folderPath).name, QStringLiteral("Renamed"));

    // This value ends the registration: the scene is bound to no single application afterwards.
    entry.appIdentifier = QStringLiteral("*");
    m_store->saveProfileAppIdentifier(entry);
    QVERIFY(registered().isEmpty());

    // Removing an unbound entry leaves the monitor alone.
    const ProfileInformation other("Z.vtProfile", "/z", kModel, "z", "/usr/bin/appZ");
    // Registered with the monitor directly and not through the store, so it stands for something
    // the store must not touch.
    monitor->addMonitorApplication(other);
    // With an empty identifier there is nothing to unregister. Both calls below have to notice
    // that and not remove whatever the monitor holds.
    entry.appIdentifier.clear();
    m_store->saveProfileAppIdentifier(entry);
    m_store->removeManifestProfileName(entry);
    QCOMPARE(registered(), QList<ProfileInformation> {other});
    QVERIFY(m_store->getManifestProfileNameList().value(kModel).isEmpty());
}

// The current device is another model, so the rename must find the scene by the entry passed in
// and not by the current device.
void TestProfileStore::renameReachesOtherModels()
{
    const ProfileData scene = m_store->createProfile(QStringLiteral("Velk-RV50E"), QString());
    ProfileInformation entry = m_store->getManifestProfileNameList().value("Velk-RV50E").first();
    entry.name = QStringLiteral("Elsewhere");
    m_store->renameManifestProfileName(entry);
    QCOMPARE(readJsonObject(scene.folderPath + "/manifest.json").value("Name").toString(), entry.name);
    QCOMPARE(m_store->getManifestProfileNameList().value("Velk-RV50E").first().name, entry.name);
    QVERIFY(m_store->getManifestProfileNameList().value(kModel).isEmpty());
}

// A manifest kept as a package must stay one. After a rename and an insert, the changes are inside
// the package and no plain manifest.json has appeared beside it.
void TestProfileStore::packageFormSurvivesRename()
{
    const ProfileData created = m_store->createProfile(kModel, QString());
    const QString plain = created.folderPath + "/manifest.json";
    const QString package = created.folderPath + "/manifest.loadingPackage";
    // The package is made from the plain file's bytes, so this has to come before that file is
    // removed.
    QVERIFY(PackageEnvelope::writeFile(package, readBytes(plain)));
    QVERIFY(QFile::remove(plain));

    // A new store, because m_store created the scene with its plain manifest and knows it by that
    // path.
    VTProfileManager store(profilesFolder());
    const ProfileData scene = store.loadProfile(created.folderName);
    QCOMPARE(scene.manifestPath, QDir::toNativeSeparators(package));
    // Puts the scene in the list so that its entry can be fetched and renamed below.
    store.insertManifestProfileName(
        ProfileInformation(scene.folderName, scene.folderPath, kModel, scene.name, QString()));

    ProfileInformation entry = store.getManifestProfileNameList().value(kModel).first();
    entry.name = QStringLiteral("Packaged");
    store.renameManifestProfileName(entry);
    ActionData action;
    action.coordinates = QStringLiteral("0,1");
    action.uuid = QStringLiteral("com.corvel.vantor.system.open");
    QVERIFY(store.onInsertAction(scene.folderName, scene.folderPath, action));

    QVERIFY(!QFileInfo::exists(plain));
    const QJsonObject manifest = QJsonDocument::fromJson(PackageEnvelope::readFile(package)).object();
    QCOMPARE(manifest.value("Name").toString(), QStringLiteral("Packaged"));
    QVERIFY(manifest.value("Actions").toObject().contains("0,1"));
}

// A folder is a profile that an action opens. The test builds scene, child and nested, asks for
// their parents, copies the child with what it contains, and then deletes the original.
void TestProfileStore::folderProfiles()
{
    const ProfileData scene = m_store->createProfile(kModel, QString());
    const ProfileData child = m_store->createFolderActionProfile(kModel, scene.folderName);
    QVERIFY(!child.isEmpty());
    QCOMPARE(QFileInfo(child.folderPath).absolutePath(), QFileInfo(scene.folderPath + "/profiles").absoluteFilePath());
    const QJsonObject back = child.manifestObject().value("Actions").toObject().value("0,0").toObject();
    // A new folder comes with a way back to its parent at "0,0", so the first free position is
    // elsewhere.
    QCOMPARE(back.value("UUID").toString(), QStringLiteral("com.corvel.vantor.profile.backtoparent"));
    QVERIFY(!back.value("ActionID").toString().isEmpty());

    // The scene opens the folder, the folder opens a nested one.
    auto openChild = [](const QString& coordinates, const QString& target, const QString& id) {
        ActionData folder;
        folder.coordinates = coordinates;
        folder.uuid = QStringLiteral("com.corvel.vantor.profile.openchild");
        folder.actionID = id;
        folder.settings = QJsonObject {{"ProfileUUID", target}};
        return folder;
    };
    // Created under the scene like the first one: both lie side by side in the scene's "profiles"
    // folder, and it becomes nested through the action "f2" below.
    const ProfileData nested = m_store->createFolderActionProfile(kModel, scene.folderName);
    QVERIFY(m_store->onInsertAction(scene.folderName, scene.folderPath, openChild("1,0", child.folderName, "f1")));
    QVERIFY(m_store->onInsertAction(child.folderName, child.folderPath, openChild("2,0", nested.folderName, "f2")));
    // Returns the profile that opens the given folder: the scene for child, and child for nested.
    QCOMPARE(m_store->getFolderProfileData(child.folderName, scene.folderPath).folderName, scene.folderName);
    QCOMPARE(m_store->getFolderProfileData(nested.folderName, scene.folderPath).folderName, child.folderName);
    // The same folder name under another scene path finds nothing.
    QVERIFY(m_store->getFolderProfileData(child.folderName, QStringLiteral("/elsewhere")).isEmpty());

    // Pasting copies both levels with new identifiers everywhere.
    const QString copyName = m_store->getNewVTProfileName(scene.folderName);
    QVERIFY(!copyName.isEmpty());
    QVERIFY(m_store->pasteFolderActionVTProfile(scene.folderPath, child.folderName, scene.folderPath, copyName));
    const QString copyPath = QDir::toNativeSeparators(scene.folderPath + "/profiles/" + copyName);
    const QJsonObject copied = m_store->getProfileData(copyName, copyPath).manifestObject().value("Actions").toObject();
    QCOMPARE(copied.keys(), (QStringList {"0,0", "2,0"}));
    QVERIFY(copied.value("0,0").toObject().value("ActionID") != back.value("ActionID"));
    QVERIFY(copied.value("2,0").toObject().value("ActionID").toString() != QStringLiteral("f2"));
    const QString nestedCopy
        = copied.value("2,0").toObject().value("Settings").toObject().value("ProfileUUID").toString();
    // The copied action must open the copied folder. If it kept the old target, deleting the
    // original would leave it pointing at nothing.
    QVERIFY(nestedCopy != nested.folderName);
    QVERIFY(QFileInfo(scene.folderPath + "/profiles/" + nestedCopy + "/manifest.json").isFile());

    // Deleting the original folder takes its nested folder along and leaves the copy.
    QVERIFY(m_store->deleteFolderActionProfile(child.folderName, scene.folderName));
    QVERIFY(!QFileInfo::exists(child.folderPath));
    QVERIFY(!QFileInfo::exists(nested.folderPath));
    // The deleted profile is also gone from memory.
    QVERIFY(m_store->getProfileData(nested.folderName, nested.folderPath).isEmpty());
    QVERIFY(QFileInfo(copyPath).isDir());
    QVERIFY(QFileInfo(scene.folderPath + "/profiles/" + nestedCopy).isDir());
}

// Starting over a set of sound profiles must serve each of them as saved without touching a file,
// both while loading and on later reads.
void TestProfileStore::restartServesEveryProfileAndWritesNothing()
{
    const ProfileData scene = m_store->createProfile(kModel, QString());
    const ProfileData page = m_store->createPageProfile(kModel, scene.folderName, QJsonObject());
    const ProfileData folder = m_store->createFolderActionProfile(kModel, scene.folderName);
    ActionData open;
    open.coordinates = QStringLiteral("1,0");
    open.uuid = QStringLiteral("com.corvel.vantor.profile.openchild");
    open.actionID = m_store->getTheUniqueActionID();
    open.settings = QJsonObject {{"ProfileUUID", folder.folderName}};
    // The page and the scene open the same folder, so two profiles point to it and bear the same
    // action.
    QVERIFY(m_store->onInsertAction(page.folderName, page.folderPath, open));
    QVERIFY(m_store->onInsertAction(scene.folderName, scene.folderPath, open));

    // Maps each file's path to its bytes, so a new, missing or changed file makes two snapshots
    // differ.
    auto snapshot = [this] {
        QMap<QString, QByteArray> files;
        QDirIterator it(profilesFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, readBytes(path));
        }
        return files;
    };
    const QMap<QString, QByteArray> before = snapshot();

    VTProfileManager restarted(profilesFolder());
    QVERIFY(!restarted.loadProfile(scene.folderName).isEmpty());
    QCOMPARE(snapshot(), before);
    // Every profile reads as the store that wrote it holds it, whether it was parsed at loading or only now.
    for (const ProfileData& expected : {scene, page, folder}) {
        const ProfileData cached = m_store->getProfileData(expected.folderName, expected.folderPath);
        const ProfileData loaded = restarted.getProfileData(expected.folderName, expected.folderPath);
        QCOMPARE(loaded.manifestObject(), cached.manifestObject());
        QCOMPARE(loaded.manifestPath, cached.manifestPath);
        QCOMPARE(loaded.deviceUUID, cached.deviceUUID);
        QCOMPARE(loaded.name, cached.name);
    }
    // Although the page opens the folder too, the parent given back is the scene.
    QCOMPARE(restarted.getFolderProfileData(folder.folderName, scene.folderPath).folderName, scene.folderName);
    // A new identifier is never one that a profile not parsed yet already bears.
    QVERIFY(restarted.getTheUniqueActionID() != open.actionID);
    // Repeated after the reads, because a profile that is first parsed on request could be
    // rewritten at that point.
    QCOMPARE(snapshot(), before);
}

// Supplies a free image name of 27 characters and the extension. It creates no file, so the caller
// has to write the image itself.
void TestProfileStore::customImageNames()
{
    const ProfileData scene = m_store->createProfile(kModel, QString());
    const QString name = m_store->getCustomImagesName(scene.folderPath, QStringLiteral("png"));
    static const QRegularExpression form(QStringLiteral("^[A-Z0-9]{27}\\.png$"));
    QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
    QVERIFY(QDir(scene.folderPath + "/Images").isEmpty());
    // The extension ends up in a path, so one with separators is refused with an empty name, as is
    // an empty one.
    QVERIFY(m_store->getCustomImagesName(scene.folderPath, QStringLiteral("png/../../x")).isEmpty());
    QVERIFY(m_store->getCustomImagesName(scene.folderPath, QString()).isEmpty());
}

void TestProfileStore::displayOrder()
{
    m_store->insertManifestProfileName(ProfileInformation("A.vtProfile", "/a", kModel, "A", QString()));
    m_store->insertManifestProfileName(ProfileInformation("B.vtProfile", "/b", kModel, "B", QString()));
    // Same identifier and model as the entry before, with another name: it is not added, so the
    // count stays at 2.
    m_store->insertManifestProfileName(ProfileInformation("B.vtProfile", "/b", kModel, "B again", QString()));
    QCOMPARE(m_store->getManifestProfileNameList().value(kModel).size(), 2);

    Utilities::updateDisplayProfileList(
        VTCoreConfiguration::getSoftwareUUID(), kModel, {"B.vtProfile", "GONE.vtProfile"});
    QStringList order;
    for (const ProfileInformation& entry : m_store->getProfileInformationList(kModel))
        order.append(entry.profileID);
    // B comes first as saved. GONE is not listed and is left out, and A, which the saved order
    // lacks, follows at the end.
    QCOMPARE(order, (QStringList {"B.vtProfile", "A.vtProfile"}));

    // Here the order is taken as the complete list: A is not named, so it is dropped and one entry
    // remains.
    m_store->updateOrderdeviceUUIDManifestProfileNameList(kModel, {"B.vtProfile"});
    QCOMPARE(m_store->getManifestProfileNameList().value(kModel).size(), 1);

    // A scene the order dropped, or one removed, can be listed again, once; the same scene of another model too.
    const ProfileInformation a("A.vtProfile", "/a", kModel, "A", QString());
    const ProfileInformation b("B.vtProfile", "/b", kModel, "B", QString());
    // The list goes from B to B, A with the second insert ignored; removing B leaves A, and adding
    // B again gives A, B, which is the order expected below.
    m_store->insertManifestProfileName(a);
    m_store->insertManifestProfileName(a);
    m_store->removeManifestProfileName(b);
    m_store->insertManifestProfileName(b);
    m_store->insertManifestProfileName(b);
    // The same identifier under another model is a separate entry, not a repeat.
    m_store->insertManifestProfileName(ProfileInformation("A.vtProfile", "/a", "Velk-RV50E", "A", QString()));
    QCOMPARE(m_store->getManifestProfileNameList().value(kModel), (QList<ProfileInformation> {a, b}));
    QCOMPARE(m_store->getManifestProfileNameList().value(QStringLiteral("Velk-RV50E")).size(), 1);
}

// Asking for a scene that belongs to another model gives a new scene of the requested model and
// leaves the other one alone.
void TestProfileStore::switchProfileChecksModel()
{
    const ProfileData other = m_store->createProfile(QStringLiteral("Velk-RV50E"), QString());
    // Not const: switchProfile changes them to the scene it settled on, as the check on name
    // shows.
    QString name = other.folderName;
    QString path = other.folderPath;
    const ProfileData made = m_store->switchProfile(kModel, name, path);
    QVERIFY(made.folderName != other.folderName);
    QCOMPARE(name, made.folderName);
    QCOMPARE(made.deviceUUID, kModel);

    // Called with the updated values, it finds a matching model and returns the same scene, not a
    // further new one.
    const ProfileData again = m_store->switchProfile(kModel, name, path);
    QCOMPARE(again.folderName, made.folderName);
    QCOMPARE(m_store->getCurrentMainVTProfileName(), made.folderName);
    QCOMPARE(m_store->getCurrentMainVTProfilePath(), made.folderPath);
}

// Follows the current scene from a first start, where none exists and one is made, through pages,
// a restart and a theme change to its deletion.
void TestProfileStore::currentSceneAndPages()
{
    const QJsonDocument created = m_store->loadCurrentProfileData();
    QCOMPARE(created.object().value("DeviceUUID").toString(), kModel);
    const QString main = m_store->getCurrentMainVTProfileName();
    const QString mainPath = m_store->getCurrentMainVTProfilePath();
    QVERIFY(!main.isEmpty());
    // A new scene of this model has no page list, so it does not count as its own page yet.
    QVERIFY(m_store->getAllPageVTProfileNames().isEmpty());

    const ProfileData page = m_store->createPageProfile(kModel, main, {});
    // Names the scene itself first and the new page after it. The names and paths below must come
    // back in that order.
    m_store->saveProfilePages(
        QJsonObject {{"Current", main}, {"Pages", QJsonArray {main, page.folderName}}}, main, mainPath);
    QCOMPARE(m_store->getAllPageVTProfileNames(), (QStringList {main, page.folderName}));
    QCOMPARE(m_store->getAllPageVTProfilePaths(), (QStringList {mainPath, page.folderPath}));

    // A second start settles on the saved scene instead of making another one.
    VTProfileManager restarted(profilesFolder());
    // The second store has nothing but the saved settings and the folder to go by, so this shows
    // that the first start recorded its choice.
    QCOMPARE(restarted.loadCurrentProfileData().object().value("Name"), created.object().value("Name"));
    QCOMPARE(restarted.getCurrentMainVTProfileName(), main);
    // One main scene: the restart added none, and the page is not taken for a scene.
    QCOMPARE(restarted.getAllMainVTProfileNames(), QStringList {main});

    m_store->saveThemeRotateAngle(90, main, mainPath);
    QCOMPARE(m_store->getProfileData(main, mainPath).themeBackgroundRotateAngle, 90);
    QCOMPARE(readJsonObject(mainPath + "/manifest.json").value("ThemeBackgroundRotateAngle").toInt(), 90);

    QVERIFY(m_store->deleteProfile(main));
    QVERIFY(!QFileInfo::exists(mainPath));
    // Deleting the scene also drops its pages from memory, not just the files below its folder.
    QVERIFY(m_store->getProfileData(page.folderName, page.folderPath).isEmpty());
}

// A QCoreApplication is enough here: its event loop serves the signal waits, and no display is
// needed.
QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
