// The page bar, profile loading and page and folder navigation of a device view, against real scene folders in a
// temporary profiles folder, and a scene shown on an in-process virtual keypad.

#include "devices/profileactiondatalist.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "devices/vtpages.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/callrecorder.h"
#include "support/logcapture.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"
#include "widgets/vtradiobutton.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Serves as the catalogue key, the device UUID given to the page bar and the key for scene
// creation. The tests place actions at locations 1 to 15 of its layout, so a replacement model
// needs at least those fifteen keys.
const QString Model = QStringLiteral("Vantor[L714V2]");
// An open-child key names its target folder in the "ProfileUUID" member of its settings, while the
// back-to-parent keys built here carry no settings.
const QString OpenChild = QStringLiteral("com.corvel.vantor.profile.openchild");
const QString BackToParent = QStringLiteral("com.corvel.vantor.profile.backtoparent");
const QString Hotkey = QStringLiteral("com.corvel.vantor.system.hotkey");

// Reads the file anew on each call, so checks see what was really saved and not what the store
// holds in memory. A file that cannot be opened gives an empty object, which pagesOf turns into an
// empty list and currentOf into an empty string.
QJsonObject manifestOf(const QString& folder)
{
    QFile file(folder + QStringLiteral("/manifest.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The array sits one level down, in "Pages" inside "Pages", beside "Current". Its order is kept,
// because index i is compared with the button numbered i + 1.
QStringList pagesOf(const QString& folder)
{
    QStringList pages;
    for (const QJsonValue& value : manifestOf(folder).value(QLatin1String("Pages")).toObject().value("Pages").toArray())
        pages << value.toString();
    return pages;
}

QString currentOf(const QString& folder)
{
    return manifestOf(folder).value(QLatin1String("Pages")).toObject().value(QLatin1String("Current")).toString();
}

// Builds an action in the form a manifest stores it. The name is written twice, as "Name" and as
// the title of the single state; shownNames later compares the former.
QJsonObject action(const QString& uuid, const QString& name, const QJsonObject& settings = {})
{
    return QJsonObject {{"ActionID", QString()}, {"UUID", uuid}, {"Name", name}, {"Settings", settings}, {"State", 0},
        {"States", QJsonArray {QJsonObject {{"Title", name}}}}};
}

// Replaces a profile's "Actions" on disk and in the store's cache, as an edit through the tiles would leave it.
void setActions(const ProfileData& profile, const QJsonObject& actions)
{
    // Works on a copy of the whole manifest and replaces one member, so the page list and other
    // members of the profile survive the save.
    ProfileData changed = profile;
    QJsonObject manifest = changed.manifestDocument.object();
    manifest.insert(QStringLiteral("Actions"), actions);
    changed.manifestDocument = QJsonDocument(manifest);
    // A failing QVERIFY returns from this helper before the cache is touched, so file and cache do
    // not drift apart. It does not leave the calling test, which runs on although it is already
    // marked as failed.
    QVERIFY(VTProfileManager::instance()->saveProfile(changed.manifestPath, changed.manifestDocument));
    VTProfileManager::instance()->addTemporaryProfileData(changed);
}

// The names of the actions the tiles hold, by location; tiles without an action are left out.
QMap<int, QString> shownNames(VTDeviceDisplayWidget* view)
{
    // A map sorted by location makes comparisons independent of the order in which the view lists
    // its tiles.
    QMap<int, QString> names;
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        if (tile->haveAction())
            names.insert(tile->getLocation(), tile->getActionData().name);
    }
    return names;
}

QString coordinatesOf(int location)
{
    // Manifests key their actions by a "first,second" coordinate pair, whereas tiles are known by
    // location number. The conversion goes through the program's own function, so the tests need
    // not repeat the model's layout.
    const QPair<int, int> cell = Utilities::getCoordinatesByLocation(Model, location);
    return QStringLiteral("%1,%2").arg(cell.first).arg(cell.second);
}

// The scene's main page with one key, "Outer" at location 15, on the view.
void showOneKey(VTDeviceDisplayWidget* view, const ProfileData& scene)
{
    // The scene is fetched from the store again because setActions writes the manifest back whole.
    // The caller's copy dates from the scene's creation, before the page bar completed the page
    // list, and saving that copy would drop the added pages.
    setActions(VTProfileManager::instance()->getProfileData(scene.folderName, scene.folderPath),
        QJsonObject {{coordinatesOf(15), action(Hotkey, "Outer")}});
    // The main page is identified by the scene's own folder name, so passing that name makes the
    // view load the actions just written.
    view->onPageChanged(scene.folderName);
}

bool looksSelected(const QPushButton* button)
{
    // Selection is read from the style sheet's text, spaces included, so a change to the selected
    // colour or its notation in the page bar has to be repeated here.
    return button->styleSheet().contains(QLatin1String("rgb(200, 200, 200)"));
}

} // namespace

// Qt Test runs these slots in the order declared, within one process and one profiles folder.
// Tests therefore do not count on a clean folder: they make a scene of their own, or, in
// deviceWithoutSceneGetsOne, use a model for which no earlier test may create one.
class TestNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void newSceneIsCompletedToSixPages();
    void storedPageListsAreCompletedOnlyWhenShort_data();
    void storedPageListsAreCompletedOnlyWhenShort();
    void previousNextAndNumberedPages();
    void pageThatCannotBeCreatedIsNotSaved();
    void deviceWithoutSceneGetsOne();

    void profileActionsBecomeRecords_data();
    void profileActionsBecomeRecords();

    void folderInAndBack();
    void missingFolderLeavesTheTiles_data();
    void missingFolderLeavesTheTiles();
    void pagesFromTheTiles();
    void missingPageEmptiesTheTiles();
    void loadingASceneSendsEveryKeyPicture();
    void navigationReturnsAModeModelToKeystrokeMode();

private:
    // A fresh main scene of the model recorded as the device's current scene.
    ProfileData freshScene(const QString& modelKey = Model);

    // Holds the sockets of the virtual keypads. It is a member so that the folder outlives the
    // keypads, which are local to the test functions.
    vt::test::SocketFolder m_devicesFolder;
};

void TestNavigation::initTestCase()
{
    // The environment is prepared before anything touches profiles or devices, and the variable
    // below is set before a test connects its first keypad.
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
}

void TestNavigation::init()
{
    // Runs before each test function and before each data row, so recorded calls do not carry over
    // from one to the next.
    CallRecorder::instance()->clear();
}

ProfileData TestNavigation::freshScene(const QString& modelKey)
{
    const ProfileData scene = VTProfileManager::instance()->createProfile(modelKey, QString());
    // Recording the scene is what lets a page bar or view that is told nothing but the model find
    // it. It also takes the place of the scene an earlier test recorded for the same model.
    Utilities::saveDeviceConfig(modelKey, scene.folderName, scene.folderPath);
    return scene;
}

void TestNavigation::newSceneIsCompletedToSixPages()
{
    const ProfileData scene = freshScene();
    QVERIFY(!scene.isEmpty());
    VTPages bar;
    bar.setCurrentDeviceUUID(Model);
    // The spy has to exist before initPageWidget, which announces the current page during the
    // call.
    QSignalSpy changed(&bar, &VTPages::sigPageChanged);
    bar.initPageWidget();

    const QStringList pages = pagesOf(scene.folderPath);
    QCOMPARE(pages.size(), 6);
    QCOMPARE(pages.first(), scene.folderName);
    QCOMPARE(currentOf(scene.folderPath), scene.folderName);
    for (int i = 1; i < 6; ++i) {
        QVERIFY(!pages.at(i).isEmpty());
        QVERIFY(QFileInfo::exists(scene.folderPath + "/profiles/" + pages.at(i) + "/manifest.json"));
    }
    // Five folders for six pages: the first page is the scene folder itself and has no folder
    // under "profiles".
    QCOMPARE(QDir(scene.folderPath + "/profiles").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), scene.folderName);
    const QList<QPushButton*> buttons = bar.getPageButtons();
    QCOMPARE(buttons.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(buttons.at(i)->text(), QString::number(i + 1));
        QCOMPARE(buttons.at(i)->property("PageID").toString(), pages.at(i));
        QCOMPARE(looksSelected(buttons.at(i)), i == 0);
    }
}

void TestNavigation::storedPageListsAreCompletedOnlyWhenShort_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expectedInFile");
    QTest::addColumn<bool>("rewritten");
    // With three stored pages, the three missing ones are added and the file changes. With eight,
    // the bar shows six buttons but the file must keep the two pages that have no button.
    QTest::newRow("three pages gain three") << 3 << 6 << true;
    QTest::newRow("six pages are left alone") << 6 << 6 << false;
    QTest::newRow("eight pages keep all eight") << 8 << 8 << false;
}

void TestNavigation::storedPageListsAreCompletedOnlyWhenShort()
{
    QFETCH(int, stored);
    QFETCH(int, expectedInFile);
    QFETCH(bool, rewritten);
    const ProfileData scene = freshScene();
    QStringList list {scene.folderName};
    // For stored = 3 the list is the scene's name, PAGE-1 and PAGE-2. No folders are made for the
    // PAGE names, so the outcome rests on the length of the list and not on what exists on disk.
    for (int i = 1; i < stored; ++i)
        list << QStringLiteral("PAGE-%1.vtProfile").arg(i);
    // The second page is made current so that keeping the stored choice can be told apart from
    // falling back to the first page.
    const QString current = list.at(1);
    VTProfileManager::instance()->saveProfilePages(
        QJsonObject {{"Current", current}, {"Pages", QJsonArray::fromStringList(list)}}, scene.folderName,
        scene.folderPath);
    QFile file(scene.folderPath + "/manifest.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Raw bytes are kept rather than parsed JSON, so even a change in formatting or member order
    // counts as a rewrite.
    const QByteArray before = file.readAll();
    file.close();

    VTPages bar;
    bar.setCurrentDeviceUUID(Model);
    QSignalSpy changed(&bar, &VTPages::sigPageChanged);
    bar.initPageWidget();

    const QStringList pages = pagesOf(scene.folderPath);
    QCOMPARE(pages.size(), expectedInFile);
    // Stored pages keep their order at the front and new ones are appended: with three stored,
    // indexes 0 to 2 must match the list and 3 to 5 are new.
    QCOMPARE(pages.mid(0, stored), list);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll() != before, rewritten);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(bar.getPageButtons().at(i)->property("PageID").toString(), pages.at(i));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), current);
    QVERIFY(looksSelected(bar.getPageButtons().at(1)));
}

void TestNavigation::previousNextAndNumberedPages()
{
    const ProfileData scene = freshScene();
    VTPages bar;
    bar.setCurrentDeviceUUID(Model);
    bar.initPageWidget();
    const QStringList pages = pagesOf(scene.folderPath);
    QSignalSpy changed(&bar, &VTPages::sigPageChanged);

    // A fresh scene starts on index 0, so going back wraps to index 5 and going forward from there
    // wraps to 0. gotoPage counts from 1, which makes page 3 index 2.
    bar.previousPage();
    // takeFirst removes the signal it checks, so the next check sees its own signal and the later
    // count of zero is meaningful.
    QCOMPARE(changed.takeFirst().first().toString(), pages.at(5));
    QCOMPARE(currentOf(scene.folderPath), pages.at(5));
    bar.nextPage();
    QCOMPARE(changed.takeFirst().first().toString(), pages.at(0));
    bar.gotoPage(3);
    QCOMPARE(changed.takeFirst().first().toString(), pages.at(2));
    QCOMPARE(currentOf(scene.folderPath), pages.at(2));
    QVERIFY(looksSelected(bar.getPageButtons().at(2)));
    QVERIFY(!looksSelected(bar.getPageButtons().at(0)));

    // The page shown, and numbers outside 1 to 6, change nothing and save nothing.
    const QDateTime saved = QFileInfo(scene.folderPath + "/manifest.json").lastModified();
    bar.gotoPage(3);
    bar.gotoPage(0);
    bar.gotoPage(7);
    bar.gotoPage(-1);
    QCOMPARE(changed.count(), 0);
    // The time stamp can reveal a save that wrote identical content, which comparing the current
    // page alone would miss.
    QCOMPARE(QFileInfo(scene.folderPath + "/manifest.json").lastModified(), saved);
    QCOMPARE(currentOf(scene.folderPath), pages.at(2));
}

void TestNavigation::pageThatCannotBeCreatedIsNotSaved()
{
    // The store refuses pages for a model the edition does not know; the scene itself exists.
    const ProfileData scene = VTProfileManager::instance()->createProfile(Model, QString());
    VTPages bar;
    // No scene is recorded for this model name, so the scene's name and path are handed to the bar
    // directly. The bar then has a real manifest to work on while creating further pages fails.
    bar.setCurrentDeviceUUID(QStringLiteral("NoSuchModel"));
    bar.setCurrentMainProfileName(scene.folderName);
    bar.setCurrentMainProfilePath(scene.folderPath);
    QSignalSpy changed(&bar, &VTPages::sigPageChanged);
    bar.initPageWidget();

    // A page that could not be created must not enter the list as an empty name; the scene's own
    // page stays the single entry and is still announced once.
    QCOMPARE(pagesOf(scene.folderPath), QStringList {scene.folderName});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(bar.getPageButtons().at(1)->property("PageID").toString(), QString());
    // A button without a page announces nothing.
    changed.clear();
    // From the first page, nextPage leads to the second button, and index 3 is the fourth button;
    // neither has a page behind it.
    bar.nextPage();
    bar.getPageButtons().at(3)->click();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(pagesOf(scene.folderPath), QStringList {scene.folderName});
}

void TestNavigation::deviceWithoutSceneGetsOne()
{
    const QString model = QStringLiteral("TQ9");
    // Guards the precondition: if the model already had a scene, the test would pass without one
    // being created.
    QVERIFY(VTProfileManager::instance()->getProfileInformationList(model).isEmpty());
    VTPages bar;
    bar.setCurrentDeviceUUID(model);
    // Called for its side effect: asking for the pages of a device without a scene creates one and
    // records it. The following checks read that record and compare it with what the bar holds.
    const QJsonObject pages = bar.getPages();
    Q_UNUSED(pages)
    QString name;
    QString path;
    Utilities::getDeviceConfig(model, name, path);
    QVERIFY(!name.isEmpty());
    QCOMPARE(bar.getCurrentMainProfileName(), name);
    QCOMPARE(bar.getCurrentMainProfilePath(), path);
    QVERIFY(QFileInfo::exists(path + "/manifest.json"));
}

void TestNavigation::profileActionsBecomeRecords_data()
{
    QTest::addColumn<QByteArray>("manifest");
    // One word group per record: coordinates, UUID, state.
    QTest::addColumn<QStringList>("expected");

    // Empty bytes parse to a null document, whose object is empty, so this case follows the same
    // path as a manifest without actions.
    QTest::newRow("no manifest") << QByteArray() << QStringList {};
    QTest::newRow("no Actions") << QByteArray(R"({"Name":"x"})") << QStringList {};
    QTest::newRow("Actions not an object") << QByteArray(R"({"Actions":[1,2]})") << QStringList {};
    // Records come in the text order of their keys, not in numeric order: "10,0" precedes "2,0"
    // because the character 1 sorts before 2.
    QTest::newRow("key text order") << QByteArray(
        R"({"Actions":{"2,0":{"UUID":"b"},"10,0":{"UUID":"a"},"0,1":{"UUID":"c"}}})")
                                    << QStringList {"0,1 c 0", "10,0 a 0", "2,0 b 0"};
    // Members without usable content still yield a record, with coordinates "-1,-1", an empty UUID
    // and state 0. The empty UUID explains the two adjacent spaces in the expected text.
    QTest::newRow("empty and malformed members")
        << QByteArray(R"({"Actions":{"0,0":{},"1,0":7}})") << QStringList {"-1,-1  0", "-1,-1  0"};
    QTest::newRow("state as text is 0") << QByteArray(
        R"({"Actions":{"0,0":{"UUID":"u","State":"2"},"1,0":{"UUID":"v","State":2}}})")
                                        << QStringList {"0,0 u 0", "1,0 v 2"};
    // QJsonValue::toInt accepts whole numbers and otherwise returns its default, so 1.5 becomes 0
    // and is not cut to 1.
    QTest::newRow("state not integral is 0")
        << QByteArray(R"({"Actions":{"0,0":{"UUID":"u","State":1.5}}})") << QStringList {"0,0 u 0"};
}

void TestNavigation::profileActionsBecomeRecords()
{
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, expected);
    ProfileData profile;
    profile.manifestDocument = QJsonDocument::fromJson(manifest);
    QStringList records;
    for (const ActionData& record : getProfileActionDataList(profile))
        records << QStringLiteral("%1 %2 %3").arg(record.coordinates, record.uuid).arg(record.state);
    QCOMPARE(records, expected);
}

void TestNavigation::folderInAndBack()
{
    // The scene must be recorded before the view is created, because creating the view loads the
    // device's current scene.
    const ProfileData scene = freshScene();
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(Model, QString());
    QVERIFY(view);
    VTPages* bar = view->getPageWidget();
    QCOMPARE(bar->getCurrentMainProfileName(), scene.folderName);

    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData folder = store->createPageProfile(Model, scene.folderName,
        QJsonObject {{coordinatesOf(1), action(BackToParent, "Back")}, {coordinatesOf(2), action(Hotkey, "Inner")}});
    QVERIFY(!folder.isEmpty());
    // The folder's name is known once the store has created it, so the key that points to it is
    // built afterwards.
    const QJsonObject folderKey = action(OpenChild, "Folder", QJsonObject {{"ProfileUUID", folder.folderName}});
    setActions(store->getProfileData(scene.folderName, scene.folderPath),
        QJsonObject {{coordinatesOf(15), folderKey}, {coordinatesOf(14), action(Hotkey, "Outer")}});
    view->onPageChanged(scene.folderName);
    QCOMPARE(shownNames(view), (QMap<int, QString> {{15, "Folder"}, {14, "Outer"}}));

    QSignalSpy shown(view, &VTDeviceDisplayWidget::sigShowActionCanvasWidget);
    QSignalSpy logs(view, &VTDeviceDisplayWidget::sigPrintLog);
    vt::test::LogCapture logFile;
    // Relies on the first tile in the view's list being location 15, which holds the folder key.
    // The target is taken from the settings of that action.
    view->displayChildWidget(view->getActionCanvasLabelList().first()->getActionData());
    // The move's function is named for whoever reads the code, at debug level, not in the user's information lines.
    QCOMPARE(logFile.count(QtDebugMsg, QStringLiteral("VTDeviceDisplayWidget::displayChildWidget")), 1);
    QCOMPARE(logFile.count(QtInfoMsg, QStringLiteral("VTDeviceDisplayWidget::")), 0);
    QCOMPARE(shownNames(view), (QMap<int, QString> {{1, "Back"}, {2, "Inner"}}));
    QCOMPARE(bar->getCurrentProfileName(), folder.folderName);
    // Both paths are brought to forward slashes first, so a difference in separators alone does
    // not count as a mismatch.
    QCOMPARE(QDir::fromNativeSeparators(bar->getCurrentProfilePath()), QDir::fromNativeSeparators(folder.folderPath));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(logs.first().first().toString(), QStringLiteral("displayChildWidget"));
    // The tiles save into the folder from now on; the hardware buttons of other models would keep their own.
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        QCOMPARE(tile->getCurrentProfileName(), folder.folderName);
        // Entering a folder changes the profile being edited but not the main profile, which stays
        // the scene the folder belongs to.
        QCOMPARE(tile->getCurrentMainProfileName(), scene.folderName);
    }

    // A key of the wrong kind moves nothing.
    view->displayParentWidget(ActionData());
    QCOMPARE(shownNames(view), (QMap<int, QString> {{1, "Back"}, {2, "Inner"}}));

    VTActionCanvasLabel* back = nullptr;
    // The list does not run in location order, so the back key is searched for by its location
    // instead of by index.
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        if (tile->getLocation() == 1)
            back = tile;
    }
    // The back key names no target, so the view has to work out the parent itself; from this
    // folder that is the scene's main page.
    view->displayParentWidget(back->getActionData());
    QCOMPARE(shownNames(view), (QMap<int, QString> {{15, "Folder"}, {14, "Outer"}}));
    QCOMPARE(bar->getCurrentProfileName(), scene.folderName);
}

void TestNavigation::missingFolderLeavesTheTiles_data()
{
    QTest::addColumn<QString>("child");
    QTest::newRow("no such folder") << "NOPE.vtProfile";
    QTest::newRow("a path out of the scene") << "../../elsewhere";
}

void TestNavigation::missingFolderLeavesTheTiles()
{
    QFETCH(QString, child);
    const ProfileData scene = freshScene();
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(Model, QString());
    showOneKey(view, scene);
    // A folder outside the scene that does hold a manifest stays out of reach.
    QDir(scene.folderPath).mkpath(QStringLiteral("../elsewhere"));
    // The row "../../elsewhere", taken from the scene's "profiles" folder, resolves to exactly
    // this file. Were the path followed, loading would succeed and the empty "Actions" would clear
    // the tiles, so the "Outer" key still being shown proves the refusal.
    QFile planted(scene.folderPath + QStringLiteral("/../elsewhere/manifest.json"));
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write(R"({"Actions":{}})");
    planted.close();

    ActionData key;
    key.uuid = OpenChild;
    key.settings = QJsonObject {{"ProfileUUID", child}};
    // The expectation has to be set before the call that logs. It also makes the test fail if the
    // message never appears.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Profile is not exists: .*")));
    view->displayChildWidget(key);
    QCOMPARE(shownNames(view), (QMap<int, QString> {{15, "Outer"}}));
    QCOMPARE(view->getPageWidget()->getCurrentProfileName(), scene.folderName);
}

void TestNavigation::pagesFromTheTiles()
{
    const ProfileData scene = freshScene();
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(Model, QString());
    VTPages* bar = view->getPageWidget();
    const QStringList pages = pagesOf(scene.folderPath);
    QCOMPARE(pages.size(), 6);
    VTProfileManager* store = VTProfileManager::instance();
    const QString pageTwoPath = scene.folderPath + "/profiles/" + pages.at(1);
    // The second page gets its action before any navigation, so the names shown later prove which
    // page was loaded.
    setActions(store->getProfileData(pages.at(1), QDir::toNativeSeparators(pageTwoPath)),
        QJsonObject {{coordinatesOf(3), action(Hotkey, "Second")}});

    // The tiles' page signals reach the page bar, which announces the page the view then loads.
    VTActionCanvasLabel* tile = view->getActionCanvasLabelList().first();
    Q_EMIT tile->sigNextPage();
    // Checked straight after the emit without running the event loop, so the path from tile to
    // page bar to view must stay synchronous.
    QCOMPARE(bar->getCurrentProfileName(), pages.at(1));
    QCOMPARE(shownNames(view), (QMap<int, QString> {{3, "Second"}}));
    Q_EMIT tile->sigPreviousPage();
    QCOMPARE(bar->getCurrentProfileName(), scene.folderName);
    QVERIFY(shownNames(view).isEmpty());
    Q_EMIT tile->sigGotoPage(6);
    QCOMPARE(bar->getCurrentProfileName(), pages.at(5));
    QCOMPARE(currentOf(scene.folderPath), pages.at(5));
}

void TestNavigation::missingPageEmptiesTheTiles()
{
    const ProfileData scene = freshScene();
    VTActionCanvasWidget router;
    VTDeviceDisplayWidget* view = router.createDeviceWidget(Model, QString());
    // A key is put on show first; otherwise empty tiles after the move would prove nothing. Unlike
    // a missing folder, a missing page does clear them.
    showOneKey(view, scene);
    QCOMPARE(shownNames(view).size(), 1);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Profile is not exists: .*")));
    view->onPageChanged(QStringLiteral("GONE.vtProfile"));
    QVERIFY(shownNames(view).isEmpty());

    // An empty identifier is no move at all.
    view->onPageChanged(scene.folderName);
    view->onPageChanged(QString());
    QCOMPARE(shownNames(view).size(), 1);
}

void TestNavigation::loadingASceneSendsEveryKeyPicture()
{
    const ProfileData scene = freshScene();
    QJsonObject actions;
    // All fifteen keys get an action, saved before the keypad is connected, so the first load
    // already has a picture for each of them.
    for (int location = 1; location <= 15; ++location)
        actions.insert(coordinatesOf(location), action(Hotkey, QStringLiteral("Key %1").arg(location)));
    setActions(VTProfileManager::instance()->getProfileData(scene.folderName, scene.folderPath), actions);

    VirtualKeypad keypad(Model, QStringLiteral("A1"));
    // The keypad has to be listening before onDeviceConnected, which opens the device at once and
    // is checked for that.
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(Model);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    // Pictures arrive asynchronously. Waiting for all fifteen keeps late ones from the first load
    // out of the count made after the clear.
    QTRY_COMPARE(keypad.keyImages().size(), 15);
    const int finishes = keypad.finishCount();

    // Showing the scene again (as a scene switch does) redraws every key after a clear.
    keypad.clearReceivedCommands();
    router.updateDisplayWidgetData(Model, QString());
    // Waits for a finish beyond those already counted, so the pictures are counted after the
    // second load has ended and not while they are still arriving.
    QTRY_VERIFY(keypad.finishCount() > finishes);
    int images = 0;
    // Received commands are counted instead of the stored key pictures, which could still be the
    // fifteen from the first load.
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands())
        images += command.command == DeviceProtocol::KeyImage ? 1 : 0;
    QCOMPARE(images, 15);
    router.closeAllDeviceConnected();
}

void TestNavigation::navigationReturnsAModeModelToKeystrokeMode()
{
    const QString modeModel = QStringLiteral("WQ35H6");
    const ProfileData scene = freshScene(modeModel);
    VirtualKeypad keypad(modeModel, QStringLiteral("A1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modeModel);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    VTDeviceDisplayWidget* view = router.getDisplayWidgetList().first();
    // Lets the first load end before the mode is changed, so that its commands do not mix with
    // those under test.
    QTRY_VERIFY(keypad.finishCount() >= 1);

    view->changeMode('1');
    QCOMPARE(view->getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::Screensaver);
    // The page requested is the main page of the scene already loaded; loading it is still enough
    // to leave the screensaver.
    view->onPageChanged(scene.folderName);
    QCOMPARE(view->getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::Keystroke);
    // The view changes its own mode at once, but the keypad learns of it through a command, hence
    // the wait. The keypad reports keystroke mode as '2', where '1' was the screensaver.
    QTRY_COMPARE(keypad.mode(), '2');
    router.closeAllDeviceConnected();
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
