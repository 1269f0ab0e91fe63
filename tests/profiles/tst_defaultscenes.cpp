/*
 * Exercises the installation of the default scenes at three levels: the lookup of folders and
 * archive names by edition, language and run, the installer called directly with a chosen edition,
 * and the start-up path through importDefaultProfile, which two copy flags in the settings file
 * steer. Each test and data row gets an empty temporary profiles folder and a store on it. The
 * settings file is not reset in between, so the tests that depend on the flags or the language
 * write them before they import. Results are checked through the store's lists and by reading
 * folders and manifests from disk.
 */
#include "appcore/languageutilities.h"
#include "appcore/settingsstore.h"
#include "profiles/defaultscenetable.h"
#include "profiles/profilearchives.h"
#include "profiles/profiletestfiles.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/fullfilesystem.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vt::test;
using Run = DefaultSceneTable::Run;

// addColumn and QFETCH carry the enumeration through Qt's meta-type system, which this declaration
// makes it known to. The macro has to stand at global scope.
Q_DECLARE_METATYPE(DefaultSceneTable::Run)

namespace {

// Sets both flags each time, so that neither keeps the value an earlier test left in the shared
// file.
void setFlags(bool first, bool rv50)
{
    // A local object on purpose: its destructor writes pending changes to the file, so they are
    // there before the code under test looks.
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue("DefaultProfileCopyState/copyState", first);
    settings.setValue("DefaultRV50ProfileCopyState/copyState", rv50);
}

// Joins the per-model lists into one, so that a test can count scenes whatever keypads they belong
// to.
QList<ProfileInformation> allScenes(const VTProfileManager& store)
{
    QList<ProfileInformation> scenes;
    const auto lists = store.getManifestProfileNameList();
    for (const QList<ProfileInformation>& list : lists)
        scenes += list;
    return scenes;
}

} // namespace

// The shipped default scenes: which folders an edition and language search, and that the archives the build makes
// for every one of them install as listed scenes, once.
class TestDefaultScenes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void folderTable_data();
    void folderTable();
    void archiveNames();
    void everyRowInstallsItsScenes_data();
    void everyRowInstallsItsScenes();
    void flagsMakeItHappenOnce();
    void lostSettingsDoNotInstallThemTwice();
    void runThatInstalledNothingIsNotRecorded_data();
    void runThatInstalledNothingIsNotRecorded();
    void missedScenesComeWithALaterStart();
    void clashingNameGetsTheCopyName();
    void failedCopyLeavesNoFolder();

private:
    // Valid only between init and cleanup, because it dereferences m_dir.
    QString profilesFolder() const { return m_dir->path() + QStringLiteral("/profiles"); }

    // Declared before m_store, so that even without cleanup the store is destroyed while its
    // folder still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VTProfileManager> m_store;
};

void TestDefaultScenes::initTestCase()
{
    prepareTestEnvironment();
    // One test overwrites the settings file with writeBytes, so the folder that holds it is
    // created up front.
    QDir().mkpath(Utilities::getVantorConfigPath());
    // A failure here makes Qt Test skip the test functions, which gives one clear message instead
    // of a wrong count in each row.
    QVERIFY2(QFileInfo(ProfileArchives::defaultScenesFolder()).isDir(), "the build makes the default scene archives");
}

void TestDefaultScenes::init()
{
    // init runs before every data row too, so counts of installed scenes start at zero each time.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(profilesFolder()));
    m_store = std::make_unique<VTProfileManager>(profilesFolder());
}

void TestDefaultScenes::cleanup()
{
    // The store goes first, since it works on the folder that the next line deletes.
    m_store.reset();
    m_dir.reset();
}

// The rows pin the order of the folders as well as their names, because string lists are compared
// element by element.
void TestDefaultScenes::folderTable_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("language");
    QTest::addColumn<Run>("run");
    QTest::addColumn<QStringList>("folders");

    const Run first = Run::FirstInstallation;
    QTest::newRow("Corvel, simplified Chinese")
        << "Corvel" << 0 << first
        << QStringList {"L714/zh", "L714V2/zh", "L714S/zh", "L719/zh", "L583D/zh", "L046D/zh", "RV50/zh", "RV50E/zh",
               "RV50V25/zh", "L714RV70/zh", "VL_K380/zh"};
    // On this run the edition's long list shrinks to one folder, and index 4 in the next row gives
    // the same folder as index 1 here.
    QTest::newRow("Corvel, RV50 run, English") << "Corvel" << 1 << Run::RV50 << QStringList {"RV50/en"};
    QTest::newRow("Corvel, RV50 run, any other language") << "Corvel" << 4 << Run::RV50 << QStringList {"RV50/en"};
    QTest::newRow("other edition, RV50 run") << "TULMO" << 0 << Run::RV50 << QStringList();
    QTest::newRow("brand edition") << "VOSKAR_DECK" << 3 << first
                                   << QStringList {"WQ362/ko", "WQ529/ko", "WQ74K8/ko", "WQ35H6/ko"};
    QTest::newRow("TORVEK, English") << "TORVEK" << 1 << first << QStringList {"HL270/en"};
    QTest::newRow("TORVEK, other language") << "TORVEK" << 0 << first << QStringList {"HL270/pl"};
    // With this edition, index 1 leads to the zh_HK folders, while index 2 in the next row leads
    // to none: a language without folders is not replaced by another one.
    QTest::newRow("TULMO_zh_CN, index 1")
        << "TULMO_zh_CN" << 1 << first << QStringList {"TRV60/zh_HK", "TRV94/zh_HK", "TRV21/zh_HK"};
    QTest::newRow("TULMO_zh_CN, index 2") << "TULMO_zh_CN" << 2 << first << QStringList();
    QTest::newRow("TAMBRO, Chinese") << "TAMBRO" << 0 << first << QStringList {"VYR-Q-470/zh"};
    QTest::newRow("TAMBRO, not Chinese") << "TAMBRO" << 5 << first << QStringList {"VYR-Q-470/ko"};
    QTest::newRow("TULMO_ru ignores the language")
        << "TULMO_ru" << 0 << first << QStringList {"TRV60R/ru", "TRV94/ru", "TRV21R/ru"};
    QTest::newRow("nested folders") << "TULMO_Test" << 1 << first
                                    << QStringList {
                                           "TULMO_Test/TRV21/en", "TULMO_Test/TRV27/en", "TULMO_Test/TRV28/en"};
    QTest::newRow("Talvoreq has none") << "Talvoreq" << 0 << first << QStringList();
    // An unknown edition gives an empty list, not some other edition's scenes.
    QTest::newRow("edition without a row") << "Nowhere" << 0 << first << QStringList();
    QTest::newRow("editions compare case-sensitively") << "corvel" << 0 << first << QStringList();
}

void TestDefaultScenes::folderTable()
{
    QFETCH(QString, edition);
    QFETCH(int, language);
    QFETCH(Run, run);
    QFETCH(QStringList, folders);
    QCOMPARE(DefaultSceneTable::folders(edition, language, run), folders);
}

// The two runs differ by the last name alone for this edition: 20 names on a first installation,
// 19 on the RV50 run. That is why the later run in flagsMakeItHappenOnce adds one scene from
// RV50/en and not two.
void TestDefaultScenes::archiveNames()
{
    const QStringList first = DefaultSceneTable::archiveNames("Corvel", Run::FirstInstallation);
    const QStringList rv50 = DefaultSceneTable::archiveNames("Corvel", Run::RV50);
    QCOMPARE(first.size(), 20);
    QCOMPARE(first.last(), QStringLiteral("LOL.vantorProfile"));
    // mid(0, 19) takes the names at 0 to 18 and so leaves out "LOL.vantorProfile" at 19.
    QCOMPARE(rv50, first.mid(0, 19));
    QCOMPARE(DefaultSceneTable::archiveNames("VOSKAR_DECK", Run::RV50).size(), 5);
    QCOMPARE(DefaultSceneTable::archiveNames("VOSKAR_DECK", Run::FirstInstallation).first(),
        QStringLiteral("Information Panel.derozereveProfile"));
}

// Makes 52 rows, 26 editions with two languages each. An edition belongs here only if it has
// folders for both languages, because the test refuses an empty list; "Talvoreq" is absent for
// that reason.
void TestDefaultScenes::everyRowInstallsItsScenes_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("language");
    // One archive per folder, and the RV50 keypad's English folder holds a second one, "LOL".
    const QStringList editions {"VOSKAR_DECK", "ZORI", "TORVEK", "VQR-ONE", "TULMO_ru", "TULMO_zh_CN", "Corvel", "EVAQ",
        "Kelv", "TULMO", "lurano", "KULDRO", "Coldmere", "Sumitral", "VelkL719TC", "Zephlume", "vantorl719",
        "SorVin-Kandrel", "PRUVANT", "TAMBRO", "TULMO_Test", "VantorJN-1", "VantorR-461", "VANTOR_JN6IN1",
        "VANTOR_Quorel", "TALDO"};
    for (const QString& edition : editions) {
        // Index 2 would not do for every edition: folderTable expects no folders for "TULMO_zh_CN"
        // there.
        for (int language : {0, 1})
            QTest::newRow(qPrintable(QStringLiteral("%1, language %2").arg(edition).arg(language)))
                << edition << language;
    }
}

// Installs one edition into an empty store, then makes two passes over the scenes: the first looks
// for names and identifiers that occur twice, the second checks the layout and content of each
// scene folder.
void TestDefaultScenes::everyRowInstallsItsScenes()
{
    QFETCH(QString, edition);
    QFETCH(int, language);
    const QStringList folders = DefaultSceneTable::folders(edition, language, Run::FirstInstallation);
    // Without this check an edition that lost its folders would expect 0 scenes, install 0 and
    // pass.
    QVERIFY(!folders.isEmpty());
    // For "Corvel" and language 1 this is 11 folders plus one for the second archive in RV50/en,
    // the 12 scenes that flagsMakeItHappenOnce counts.
    const int expected = static_cast<int>(folders.size()) + (folders.contains("RV50/en") ? 1 : 0);

    ProfileArchives archives(*m_store);
    QCOMPARE(archives.installDefaultScenes(edition, language, Run::FirstInstallation), expected);
    const QList<ProfileInformation> scenes = allScenes(*m_store);
    QCOMPARE(scenes.size(), expected);
    // A first start gives every scene the name it was shipped with (no copy name), and every page and key a folder
    // and an action identifier of its own.
    QSet<QString> namesPerModel;
    // Both sets are filled across all scenes of the installation, so a page folder or action
    // identifier shared by two scenes fails as well as one repeated inside a scene.
    QSet<QString> pages;
    QSet<QString> actionIDs;
    for (const ProfileInformation& scene : scenes) {
        // The model is part of the key, because two keypads may each have a scene of the same
        // name.
        QVERIFY2(!namesPerModel.contains(scene.deviceUUID + '/' + scene.name), qPrintable(scene.name));
        namesPerModel.insert(scene.deviceUUID + '/' + scene.name);
        const QDir profiles(scene.folderPath + "/profiles");
        // The scene's own manifest goes in first and the pages follow, which lets the code below
        // use manifests.first() for the page list.
        QStringList manifests {scene.folderPath + "/manifest.json"};
        for (const QString& page : profiles.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QVERIFY2(!pages.contains(page), qPrintable(page));
            pages.insert(page);
            manifests.append(profiles.filePath(page + "/manifest.json"));
        }
        const QJsonArray listed = readJsonObject(manifests.first()).value("Pages").toObject().value("Pages").toArray();
        // Starts at 1 because an imported scene lists itself first, and it has no folder below its
        // own profiles folder.
        for (int i = 1; i < listed.size(); ++i)
            QVERIFY2(profiles.exists(listed.at(i).toString()), "a listed page lies inside its own scene");
        for (const QString& manifest : manifests) {
            const QJsonObject actions = readJsonObject(manifest).value("Actions").toObject();
            // Iterating a QJsonObject gives its values, here the actions, and not the coordinates
            // they are stored under.
            for (const QJsonValue& action : actions) {
                const QString id = action.toObject().value("ActionID").toString();
                QVERIFY2(!id.isEmpty() && !actionIDs.contains(id), qPrintable(id));
                actionIDs.insert(id);
            }
        }
    }
    for (const ProfileInformation& scene : scenes) {
        // The exact comparison works because QDir sorts by name and ignores case by default, so
        // "Images" comes before "manifest.json".
        QVERIFY2(QDir(scene.folderPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                == QStringList({"Images", "manifest.json", "profiles"}),
            qPrintable(scene.folderPath));
        const QJsonObject manifest = readJsonObject(scene.folderPath + "/manifest.json");
        // Pins the shipped content: each default scene has four keys on its main page.
        QCOMPARE(manifest.value("Actions").toObject().size(), 4);
        QCOMPARE(manifest.value("Pages").toObject().value("Current").toString(), scene.profileID);
        QVERIFY(!m_store->getProfileData(scene.profileID, scene.folderPath).isEmpty());
    }
    // Only the scene folders stay: no working copy of an archive, no empty folder.
    QCOMPARE(QDir(profilesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), expected);
}

// Takes the flags through three states on one store: none set, both set, then only the first. The
// scene count goes 12, 12, 13, 13, so each repeated call has to change nothing.
void TestDefaultScenes::flagsMakeItHappenOnce()
{
    // The build's edition is "Corvel", whose first installation covers the RV50 folder.
    Utilities::saveLanguage(1);
    // With both flags clear a single call has to set both, since the first installation already
    // includes the RV50 folder.
    setFlags(false, false);
    m_store->importDefaultProfile();
    QCOMPARE(allScenes(*m_store).size(), 12);
    QVERIFY(Utilities::isCopyDefaultProfile());
    QVERIFY(SettingsStore::isCopyDefaultRV50Profile());
    m_store->importDefaultProfile();
    QCOMPARE(allScenes(*m_store).size(), 12);

    // An installation that ran without the RV50 scenes offers them once, without "LOL".
    setFlags(true, false);
    m_store->importDefaultProfile();
    QCOMPARE(allScenes(*m_store).size(), 13);
    // RV50/en twice: its two archives, then the one of the later run.
    QCOMPARE(m_store->getManifestProfileNameList().value("Velk-RV50").size(), 3);
    QVERIFY(SettingsStore::isCopyDefaultRV50Profile());
    m_store->importDefaultProfile();
    QCOMPARE(allScenes(*m_store).size(), 13);
}

// Scenes on disk have to outweigh lost flags. The second start finds the 12 folders, leaves them
// as they are and records both runs as done, so that later starts stay quiet too.
void TestDefaultScenes::lostSettingsDoNotInstallThemTwice()
{
    Utilities::saveLanguage(1);
    setFlags(false, false);
    m_store->importDefaultProfile();
    const QStringList installed = QDir(profilesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(installed.size(), 12);

    // The next start finds a settings file it cannot read.
    QVERIFY(writeBytes(Utilities::getVantorConfigFilePath(), QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 17)));
    // Expected messages have to be announced before the code that logs them runs, and one that
    // does not appear fails the test.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^The settings file .* cannot be read"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The default scenes are not installed again"));
    // Stands for a restart. The new store is built before the assignment destroys the old one.
    m_store = std::make_unique<VTProfileManager>(profilesFolder());
    m_store->importDefaultProfile();
    // Compares folder names and not just their number, so scenes replaced by new copies would be
    // noticed.
    QCOMPARE(QDir(profilesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), installed);
    QVERIFY(Utilities::isCopyDefaultProfile());
    QVERIFY(SettingsStore::isCopyDefaultRV50Profile());
    QCOMPARE(QDir(Utilities::getVantorConfigPath()).entryList({"VantorConfig.plist.unreadable-*"}).size(), 1);
}

void TestDefaultScenes::runThatInstalledNothingIsNotRecorded_data()
{
    QTest::addColumn<bool>("firstDone");
    QTest::addColumn<bool>("fullDisk");
    // A bundle without its default scenes (a build of the program alone), and one whose archives cannot be copied.
    QTest::newRow("first installation, no archives") << false << false;
    QTest::newRow("first installation, full disk") << false << true;
    QTest::newRow("RV50 run, no archives") << true << false;
    QTest::newRow("RV50 run, full disk") << true << true;
}

// A run that brought nothing has to stay open for the next start: its flag remains clear, and for
// a first installation the miss is recorded as well. The flag of a first run already done keeps
// its value.
void TestDefaultScenes::runThatInstalledNothingIsNotRecorded()
{
    QFETCH(bool, firstDone);
    QFETCH(bool, fullDisk);
    Utilities::saveLanguage(1);
    setFlags(firstDone, false);
    QTemporaryDir emptyBundle;
    FullFileSystem disk;
    QVERIFY(emptyBundle.isValid() && disk.isValid());
    const QString folder = fullDisk ? ProfileArchives::defaultScenesFolder() : emptyBundle.path() + '/';
    // This test needs a store of its own, because m_store lives in a folder that cannot be filled
    // up. The profiles folder is created before the disk is filled.
    VTProfileManager store(disk.filePath("profiles"));
    QVERIFY(QDir().mkpath(disk.filePath("profiles")));
    if (fullDisk)
        QVERIFY(disk.fill());

    ProfileArchives archives(store, folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No default scene was installed from .*the next start"));
    archives.importDefaultProfile();
    // Comes before the checks, because a failing one returns from the function at once.
    disk.release();
    QVERIFY(store.getManifestProfileNameList().isEmpty());
    QCOMPARE(Utilities::isCopyDefaultProfile(), firstDone);
    QVERIFY(!SettingsStore::isCopyDefaultRV50Profile());
    QCOMPARE(SettingsStore::wasDefaultProfileCopyMissed(), !firstDone);
}

// The counterpart of lostSettingsDoNotInstallThemTwice: here too a start without a done flag finds
// a scene on disk, yet this time the default scenes have to be installed.
void TestDefaultScenes::missedScenesComeWithALaterStart()
{
    Utilities::saveLanguage(1);
    {
        // The keys are removed, not set to false, to get the settings of a machine where no run
        // has happened. The block ends the object's life and so writes the change.
        QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
        settings.remove("DefaultProfileCopyState");
        settings.remove("DefaultRV50ProfileCopyState");
    }
    QTemporaryDir emptyBundle;
    QVERIFY(emptyBundle.isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^No default scene was installed"));
    ProfileArchives(*m_store, emptyBundle.path() + '/').importDefaultProfile();
    // The first start then made a scene of its own for the keypad; it is the user's, no earlier installation's.
    QVERIFY(!m_store->createProfile("Velk-RV50", QString()).isEmpty());
    QCOMPARE(allScenes(*m_store).size(), 1);

    // A later start from a bundle that has them installs them beside it.
    m_store->importDefaultProfile();
    // The user's own scene plus the 12 of a first installation.
    QCOMPARE(allScenes(*m_store).size(), 13);
    QVERIFY(Utilities::isCopyDefaultProfile());
    QVERIFY(SettingsStore::isCopyDefaultRV50Profile());
}

// Calls the installer directly, which the copy flags do not hold back, so the same archive can be
// installed twice.
void TestDefaultScenes::clashingNameGetsTheCopyName()
{
    ProfileArchives archives(*m_store);
    QCOMPARE(archives.installDefaultScenes("ZORI", 0, Run::FirstInstallation), 1);
    QCOMPARE(archives.installDefaultScenes("ZORI", 0, Run::FirstInstallation), 1);
    const QList<ProfileInformation> scenes = m_store->getManifestProfileNameList().value("ZORI-STREAM");
    QCOMPARE(scenes.size(), 2);
    QCOMPARE(scenes.at(0).name, QStringLiteral("Favorite Websites"));
    // The suffix is looked up and not spelled out, so the check follows the language in force.
    QCOMPARE(scenes.at(1).name,
        "Favorite Websites"
            + LanguageUtilities::instance()->getTranslation(QStringLiteral("ACopyOf"), QStringLiteral(" 的副本")));
    // The new name has to be in the manifest as well, or the next start would read the old one.
    QCOMPARE(readJsonObject(scenes.at(1).folderPath + "/manifest.json").value("Name").toString(), scenes.at(1).name);
}

// everyRowInstallsItsScenes shows that this edition and language do have archives, so a result of
// 0 comes from the full disk.
void TestDefaultScenes::failedCopyLeavesNoFolder()
{
    FullFileSystem disk;
    QVERIFY(disk.isValid());
    VTProfileManager store(disk.filePath("profiles"));
    QVERIFY(QDir().mkpath(disk.filePath("profiles")));
    QVERIFY(disk.fill());
    ProfileArchives archives(store);
    QCOMPARE(archives.installDefaultScenes("Kelv", 1, Run::FirstInstallation), 0);
    disk.release();
    QCOMPARE(QDir(disk.filePath("profiles")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
    QVERIFY(store.getManifestProfileNameList().isEmpty());
}

QTEST_GUILESS_MAIN(TestDefaultScenes)
#include "tst_defaultscenes.moc"
