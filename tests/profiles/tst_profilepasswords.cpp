/*
 * Checks that the text of a password action is kept in the keychain under the action's ActionID,
 * while the manifest on disk shows an empty pastedText. init gives each test a new temporary
 * folder, a store over it and one created scene; the tests then insert, remove, load or import and
 * compare the raw manifest bytes, a direct keychain read and what the store hands back. Nothing
 * here empties the keychain between tests, so entries are told apart by action identifier. A
 * second store on the same folder plays the part of a restart, and its passwords may arrive later
 * through the event loop.
 */
#include "platform/keychain/keychainstore.h"
#include "platform/zip/zipmanager.h"
#include "profiles/actionpasswordstore.h"
#include "profiles/profiletestfiles.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/testenvironment.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace vt::test;

namespace {

// Holds no quote, backslash or non-ASCII character, so JSON would write it unescaped and a plain
// byte search of a manifest would find it.
const QString kPassword = QStringLiteral("Tr0ub4dor&3");
const QString kPasswordUUID = QStringLiteral("com.corvel.vantor.system.password");

// Every message the store logs while the test runs; the store logs only from the thread that calls it.
QStringList s_messages;

// Takes the place of the handler installed before it and forwards nothing, so messages logged
// after initTestCase end up in s_messages and not on the console.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    s_messages.append(message);
}

// The Settings of the action stored at key, or of its first item when item is set.
QJsonObject storedSettings(const QJsonObject& manifest, const QString& key, bool item = false)
{
    // toObject gives an empty object for a missing or wrongly typed value, so a missing action and
    // one without Settings look the same to the caller.
    QJsonObject action = manifest.value("Actions").toObject().value(key).toObject();
    // The first item is taken without a size check, so item may be set just for an action whose
    // "Actions" list is not empty.
    if (item)
        action = action.value("Actions").toArray().first().toObject();
    return action.value("Settings").toObject();
}

// Opens the same service name as the store uses, so a read here sees what the store really wrote
// and not what it holds in its loaded scenes.
KeychainStore keychain()
{
    return KeychainStore(ActionPasswordStore::keychainService());
}

// Builds the record as a caller hands it to onInsertAction, with the password still in clear.
// coordinates is "column,row", so "1,0" is what onGetAction finds with 1, 0.
ActionData passwordAction(const QString& coordinates, const QString& actionID, const QString& uuid = kPasswordUUID)
{
    ActionData action;
    action.coordinates = coordinates;
    action.actionID = actionID;
    action.uuid = uuid;
    action.settings = QJsonObject {{"pastedText", kPassword}, {"isSendingEnter", false}};
    return action;
}

// Every "ActionID" of a manifest's actions and their items, at any depth.
QStringList actionIDsOf(const QJsonObject& manifest)
{
    QStringList ids;
    // A std::function because the lambda has to call itself by name. It holds ids and itself by
    // reference, so it must not outlive this call.
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& action) {
        // An action without an identifier adds an empty string and is not passed over, which lets
        // the caller notice it.
        ids.append(action.value("ActionID").toString());
        for (const QJsonValue& item : action.value("Actions").toArray())
            visit(item.toObject());
    };
    for (const QJsonValue& action : manifest.value("Actions").toObject())
        visit(action.toObject());
    return ids;
}

} // namespace

class TestProfilePasswords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void passwordStaysOutOfTheManifest_data();
    void passwordStaysOutOfTheManifest();
    void itemPasswordInAMultiAction();
    void lateAnswerNeverReplacesAPasswordTypedMeanwhile();
    void clearPasswordIsProtectedWhenLoaded();
    void removedActionTakesItsPassword();
    void movedActionKeepsItsPassword();
    void passwordNeverLogged();
    void importNeverTouchesAnotherActionsPassword();

private:
    // Valid between init and cleanup, while m_dir is set.
    QString profilesFolder() const { return m_dir->path() + QStringLiteral("/profiles"); }

    // Declared before m_store, so that the store goes first on destruction even if cleanup did not
    // run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VTProfileManager> m_store;
    // Used for its name and paths. What the manifest holds after a change is read from disk or
    // asked from a store.
    ProfileData m_scene;
};

void TestProfilePasswords::initTestCase()
{
    prepareTestEnvironment();
    // A failure in initTestCase keeps Qt Test from running the test functions, so none of them
    // reaches a keychain without this variable being set.
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QFAIL("needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)");
    QDir().mkpath(Utilities::getVantorConfigPath());
    // Installed last, so messages from the setup above are not kept. It stays in place for the
    // whole run.
    qInstallMessageHandler(keepMessage);
}

// Runs before each test and each data row. A failed check here makes Qt Test skip that test, so
// the tests can rely on m_scene being a created scene.
void TestProfilePasswords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<VTProfileManager>(profilesFolder());
    m_scene = m_store->createProfile(QStringLiteral("Velk-RV50"), QString());
    QVERIFY(!m_scene.isEmpty());
}

void TestProfilePasswords::cleanup()
{
    // The store goes before the folder it works in.
    m_store.reset();
    m_dir.reset();
}

void TestProfilePasswords::passwordStaysOutOfTheManifest_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::newRow("software password") << kPasswordUUID;
    QTest::newRow("hardware password") << QStringLiteral("com.corvel.vantor.hardware.system.password");
}

// Follows one password through its three places: absent from the file, present in the keychain,
// and put back into the settings that a running store and a restarted one return.
void TestProfilePasswords::passwordStaysOutOfTheManifest()
{
    QFETCH(QString, uuid);
    const ActionData action = passwordAction("1,0", m_store->getTheUniqueActionID(), uuid);
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, action));

    // Searches the whole file and not one field, so a copy of the password under another key would
    // be found too.
    QVERIFY(!readBytes(m_scene.manifestPath).contains(kPassword.toUtf8()));
    QCOMPARE(storedSettings(readJsonObject(m_scene.manifestPath), "1,0").value("pastedText").toString(), QString());
    QCOMPARE(keychain().read(action.actionID).text, kPassword);

    // The running store and a new start both hand the password to execution.
    QCOMPARE(m_store->onGetAction(m_scene.folderName, m_scene.folderPath, 1, 0).settings.value("pastedText").toString(),
        kPassword);
    // The new start's read does not wait for the keychain: the password comes into the loaded scene as it answers.
    VTProfileManager restarted(profilesFolder());
    QVERIFY(!restarted.loadProfile(m_scene.folderName).isEmpty());
    // The macro runs the event loop between its tries, which gives the keychain's answer the
    // chance to be delivered.
    QTRY_COMPARE(
        restarted.onGetAction(m_scene.folderName, m_scene.folderPath, 1, 0).settings.value("pastedText").toString(),
        kPassword);
}

// A password inside a multi-action belongs to the item: it is kept under the item's ActionID, and
// the store has to look into the "Actions" list to find it.
void TestProfilePasswords::itemPasswordInAMultiAction()
{
    ActionData routine;
    routine.coordinates = "2,0";
    routine.actionID = m_store->getTheUniqueActionID();
    routine.uuid = "com.corvel.vantor.multiactions.routine";
    const QString itemID = m_store->getTheUniqueActionID();
    routine.actions = QJsonArray {QJsonObject {
        {"UUID", kPasswordUUID}, {"ActionID", itemID}, {"Settings", QJsonObject {{"pastedText", kPassword}}}}};
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, routine));

    QVERIFY(!readBytes(m_scene.manifestPath).contains(kPassword.toUtf8()));
    VTProfileManager restarted(profilesFolder());
    QVERIFY(!restarted.loadProfile(m_scene.folderName).isEmpty());
    // Read from the manifest object because a record from onGetAction comes back without its child
    // actions.
    QTRY_COMPARE(
        storedSettings(restarted.getProfileData(m_scene.folderName, m_scene.folderPath).manifestObject(), "2,0", true)
            .value("pastedText")
            .toString(),
        kPassword);
}

void TestProfilePasswords::lateAnswerNeverReplacesAPasswordTypedMeanwhile()
{
    const ActionData first = passwordAction("0,0", m_store->getTheUniqueActionID());
    const ActionData second = passwordAction("1,0", m_store->getTheUniqueActionID());
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, first));
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, second));

    VTProfileManager restarted(profilesFolder());
    // Connected before loading, so that no answer can arrive unseen.
    QSignalSpy answered(&restarted, &VTProfileManager::sigActionPasswordAnswered);
    QVERIFY(!restarted.loadProfile(m_scene.folderName).isEmpty());
    // The user types a new password into the first key before the keychain answered for it; saving the scene
    // meanwhile leaves the second key's password, which the document does not hold yet, where it is.
    ActionData changed = first;
    // The changed record keeps the ActionID of first, so saving it overwrites the same keychain
    // entry that the pending read is about.
    changed.settings["pastedText"] = QStringLiteral("typed meanwhile");
    QVERIFY(restarted.onInsertAction(m_scene.folderName, m_scene.folderPath, changed));

    // The keychain answers one read after the other: once the second key's answer is in, the first key's is too.
    QTRY_VERIFY(answered.contains(QVariantList {second.actionID}));
    QCOMPARE(
        restarted.onGetAction(m_scene.folderName, m_scene.folderPath, 0, 0).settings.value("pastedText").toString(),
        QStringLiteral("typed meanwhile"));
    QCOMPARE(
        restarted.onGetAction(m_scene.folderName, m_scene.folderPath, 1, 0).settings.value("pastedText").toString(),
        kPassword);
    QCOMPARE(keychain().read(first.actionID).text, QStringLiteral("typed meanwhile"));
    // The save wrote the whole scene while this password was still outstanding. Had the empty
    // field been taken for a new value, the entry would now be blank.
    QCOMPARE(keychain().read(second.actionID).text, kPassword);
    // An answer that comes too late is dropped without the signal, so a listener is not told of a
    // password that was not filled in.
    QVERIFY(!answered.contains(QVariantList {first.actionID}));
}

void TestProfilePasswords::clearPasswordIsProtectedWhenLoaded()
{
    // Written into the file by hand, so it is fixed here and not drawn from the store.
    const QString actionID = QStringLiteral("legacyid-0000-0000-0000-000000000000");
    QJsonObject manifest = readJsonObject(m_scene.manifestPath);
    manifest["Actions"] = QJsonObject {{"0,0",
        QJsonObject {
            {"ActionID", actionID}, {"UUID", kPasswordUUID}, {"Settings", QJsonObject {{"pastedText", kPassword}}}}}};
    QVERIFY(writeJsonObject(m_scene.manifestPath, manifest));
    // The page gets the same manifest, and so the same identifier and password, which shows that
    // loading a scene also cleans the pages below it.
    const QString pagePath = m_scene.folderPath + "/profiles/PAGE.vtProfile/manifest.json";
    QVERIFY(writeJsonObject(pagePath, manifest));

    // Loaded at start-up, the scene and its page are rewritten at once, so that no copy or export of the folder
    // carries the password.
    VTProfileManager store(profilesFolder());
    const ProfileData loaded = store.loadProfile(m_scene.folderName);
    // No retry is needed: the password was in the file, so the returned scene holds it at once,
    // unlike one that must be fetched from the keychain.
    QCOMPARE(storedSettings(loaded.manifestObject(), "0,0").value("pastedText").toString(), kPassword);
    QVERIFY(!readBytes(m_scene.manifestPath).contains(kPassword.toUtf8()));
    QVERIFY(!readBytes(pagePath).contains(kPassword.toUtf8()));
    QCOMPARE(keychain().read(actionID).text, kPassword);
}

void TestProfilePasswords::removedActionTakesItsPassword()
{
    const ActionData action = passwordAction("1,1", m_store->getTheUniqueActionID());
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, action));
    QVERIFY(m_store->onRemoveAction(m_scene.folderName, m_scene.folderPath, 1, 1));
    QCOMPARE(keychain().read(action.actionID).status, KeychainStore::Status::NotFound);
}

// A move is an insert at the new key followed by a removal at the old one. In between, both keys
// bear one ActionID, so the removal must see that "2,1" still uses the password and leave the
// entry.
void TestProfilePasswords::movedActionKeepsItsPassword()
{
    const ActionData action = passwordAction("0,0", m_store->getTheUniqueActionID());
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, action));
    ActionData moved = action;
    moved.coordinates = "2,1";
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, moved));
    QVERIFY(m_store->onRemoveAction(m_scene.folderName, m_scene.folderPath, 0, 0));
    QCOMPARE(keychain().read(action.actionID).text, kPassword);
}

void TestProfilePasswords::passwordNeverLogged()
{
    // Drops what earlier tests logged, so that the check further down speaks of this test's
    // messages.
    s_messages.clear();
    const ActionData action = passwordAction("4,0", m_store->getTheUniqueActionID());
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, action));
    // A manifest that can no longer be written, so the failure paths log too.
    QVERIFY(QFile::remove(m_scene.manifestPath));
    // A folder in the manifest's place makes writing it fail, so the next insert must return
    // false.
    QVERIFY(QDir().mkdir(m_scene.manifestPath));
    QVERIFY(!m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, passwordAction("4,1", "no-such-id")));
    // Without this, the loop below would pass on an empty list and prove nothing.
    QVERIFY(!s_messages.isEmpty());
    for (const QString& line : std::as_const(s_messages))
        QVERIFY2(!line.contains(kPassword), "a log line holds the password");
}

void TestProfilePasswords::importNeverTouchesAnotherActionsPassword()
{
    const QString existingID = m_store->getTheUniqueActionID();
    QVERIFY(m_store->onInsertAction(m_scene.folderName, m_scene.folderPath, passwordAction("0,0", existingID)));

    // A shared scene whose actions, items and page carry the identifier of the action already here.
    const QString imported = QStringLiteral("someone else's secret");
    // This one object is used three times: at "0,0", as the routine's item and in the page.
    // Together with the routine, four actions share existingID.
    const QJsonObject password {
        {"ActionID", existingID}, {"UUID", kPasswordUUID}, {"Settings", QJsonObject {{"pastedText", imported}}}};
    const QJsonObject routine {{"ActionID", existingID}, {"UUID", "com.corvel.vantor.multiactions.routine"},
        {"Actions", QJsonArray {password}}};
    const QJsonObject archived {{"Actions", QJsonObject {{"0,0", password}, {"1,0", routine}}},
        {"DeviceUUID", "Velk-RV50"}, {"Name", "Shared"}, {"Version", "1.0"}};
    const QString source = m_dir->filePath("shared");
    QVERIFY(writeJsonObject(source + "/manifest.json", archived));
    QVERIFY(writeJsonObject(source + "/profiles/P2.vtProfile/manifest.json",
        QJsonObject {{"Actions", QJsonObject {{"0,0", password}}}, {"DeviceUUID", "Velk-RV50"}}));
    ZipManager packer;
    // Packing reports its end by signal, so the spy is in place before package is called.
    QSignalSpy packed(&packer, &ZipManager::packageFinish);
    packer.addFile(source + "/manifest.json");
    packer.addDir(source + "/profiles");
    packer.package(m_dir->filePath("Shared.vantorProfile"), QString(), 9);
    QVERIFY(packed.wait());

    // Set to the model named in the archive's DeviceUUID before the import starts.
    Utilities::saveCurrentDevice(QStringLiteral("Velk-RV50"));
    QSignalSpy done(m_store.get(), &VTProfileManager::sigImportProfile);
    // The second round checks that identifiers are new against the first import as well, not just
    // against the action that was here before.
    for (int round = 0; round < 2; ++round)
        QVERIFY(m_store->importProfile(m_dir->filePath("Shared.vantorProfile")));
    QTRY_COMPARE(done.size(), 2);

    QCOMPARE(keychain().read(existingID).text, kPassword);
    // Grows over both rounds, so one repeated identifier anywhere fails the test.
    QStringList seen {existingID};
    for (const QList<QVariant>& arguments : std::as_const(done)) {
        const ProfileInformation entry = arguments.at(1).value<ProfileInformation>();
        const QJsonObject main = readJsonObject(entry.folderPath + "/manifest.json");
        const QJsonObject page = readJsonObject(entry.folderPath + "/profiles/P2.vtProfile/manifest.json");
        const QStringList ids = actionIDsOf(main) + actionIDsOf(page);
        // The main manifest gives three, namely "0,0", the routine and its item, and the page
        // gives one.
        QCOMPARE(ids.size(), 4);
        for (const QString& id : ids) {
            QVERIFY2(!id.isEmpty() && !seen.contains(id), qPrintable(id));
            seen.append(id);
        }
        // The imported password went to the keychain under its new identifier, not into the file.
        QVERIFY(!readBytes(entry.folderPath + "/manifest.json").contains(imported.toUtf8()));
        QCOMPARE(
            keychain().read(main.value("Actions").toObject().value("0,0").toObject().value("ActionID").toString()).text,
            imported);
        QCOMPARE(m_store->onGetAction(entry.profileID, entry.folderPath, 0, 0).settings.value("pastedText").toString(),
            imported);
    }
}

// Runs under a QCoreApplication, so the test has an event loop for the late answers but needs no
// display.
QTEST_GUILESS_MAIN(TestProfilePasswords)
#include "tst_profilepasswords.moc"
