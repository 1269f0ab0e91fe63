// The OBS Studio switch of the Plugins page over the store cache's states: the model is added to or removed from the
// plugin's entry, the other records of the file stay, and a file that is not JSON is kept aside.

#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "settings/vtsetting.h"
#include "support/testenvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kModel = QStringLiteral("QM-6184");
const QString kObsFolder = QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin");

// These three lists are compared whole after a toggle, so a lost or changed field in them would
// show.
const QJsonArray kIcons {QJsonObject {{"title", "Pack"}, {"fileName", "pack"}, {"device", QJsonArray {kModel}}}};
const QJsonArray kMusic {QJsonObject {{"title", "Song"}, {"fileName", "song.mp3"}}};
const QJsonArray kSounds {QJsonObject {{"title", "Beep"}, {"fileName", "beep.wav"}}};

// The tests compare whole JSON arrays, so each field counts, and so does the order of the models.
// The title can be changed to show that an entry is found by its folder name.
QJsonObject obsEntry(const QJsonArray& devices, const QString& title = QStringLiteral("OBS Studio"))
{
    return {{"title", title}, {"fileName", kObsFolder}, {"localFile", ""}, {"serverFile", ""}, {"device", devices}};
}

// Lists the same model, so switching OBS off must not take the model out of this entry.
const QJsonObject kOtherPlugin {{"title", "Other"}, {"fileName", "other.vtPlugin"}, {"device", QJsonArray {kModel}}};

QByteArray cacheWith(const QJsonArray& plugins)
{
    return QJsonDocument(QJsonObject {{"plugins", plugins}, {"icons", kIcons}, {"music", kMusic}, {"sounds", kSounds}})
        .toJson();
}

QJsonObject readCache()
{
    QFile file(VTStoreCacheHandler::storeCacheFilePath());
    // A file that cannot be opened reads as an empty object, in which contains() is false for each
    // key.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList keptAside()
{
    const QFileInfo cache(VTStoreCacheHandler::storeCacheFilePath());
    // Gives bare file names without the folder; the caller has to join them to the cache's folder
    // before opening one.
    return QDir(cache.path()).entryList({cache.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
}

} // namespace

class TestObsToggle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void toggle_data();
    void toggle();
    void checkBoxShowsTheStoredState();
};

void TestObsToggle::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // The switch works on the current device, so the model has to be stored before a window is
    // made.
    Utilities::saveCurrentDevice(kModel);
}

void TestObsToggle::init()
{
    QDir folder(Utilities::getVantorStoreCachePath());
    // Takes away the whole folder, not just the cache file, so that copies kept aside by an
    // earlier row are not counted in the next. The folder is made again because the test writes
    // into it directly.
    folder.removeRecursively();
    QVERIFY(QDir().mkpath(folder.path()));
}

void TestObsToggle::toggle_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QJsonArray>("plugins");
    // The column othersKept is false where the starting state has no readable icons, music and
    // sounds to carry over.
    QTest::addColumn<bool>("othersKept");
    QTest::addColumn<bool>("aside");

    const QJsonArray justThis {kModel};
    QTest::newRow("no file, on") << QByteArray() << true << QJsonArray {obsEntry(justThis)} << false << false;
    QTest::newRow("new entry goes first")
        << cacheWith({kOtherPlugin}) << true << QJsonArray {obsEntry(justThis), kOtherPlugin} << true << false;
    // Switching on a model that is already listed must neither add it twice nor move it or its
    // entry.
    QTest::newRow("already listed, on") << cacheWith({kOtherPlugin, obsEntry({"WQ35H6", kModel})}) << true
                                        << QJsonArray {kOtherPlugin, obsEntry({"WQ35H6", kModel})} << true << false;
    QTest::newRow("found by folder name, title kept")
        << cacheWith({obsEntry({"WQ35H6"}, "Streaming")}) << true
        << QJsonArray {obsEntry({"WQ35H6", kModel}, "Streaming")} << true << false;
    QTest::newRow("empty model list, on")
        << cacheWith({obsEntry({})}) << true << QJsonArray {obsEntry(justThis)} << true << false;
    QTest::newRow("another model stays, off")
        << cacheWith({obsEntry({kModel, "WQ35H6"})}) << false << QJsonArray {obsEntry({"WQ35H6"})} << true << false;
    // An entry whose last model goes is removed, not left behind with an empty list.
    QTest::newRow("last model, off removes the entry")
        << cacheWith({kOtherPlugin, obsEntry(justThis)}) << false << QJsonArray {kOtherPlugin} << true << false;
    QTest::newRow("not listed, off") << cacheWith({obsEntry({"WQ35H6"})}) << false << QJsonArray {obsEntry({"WQ35H6"})}
                                     << true << false;
    // Switching off also clears away an entry that had no models to begin with.
    QTest::newRow("not listed, empty list, off")
        << cacheWith({obsEntry({})}) << false << QJsonArray {} << true << false;
    // The cache starts anew with just the OBS entry, and the unreadable text survives in the file
    // kept aside.
    QTest::newRow("not JSON, on") << QByteArray("{\"plugins\": [trunc") << true << QJsonArray {obsEntry(justThis)}
                                  << false << true;
}

void TestObsToggle::toggle()
{
    QFETCH(QByteArray, initial);
    QFETCH(bool, checked);
    QFETCH(QJsonArray, plugins);
    QFETCH(bool, othersKept);
    QFETCH(bool, aside);
    // An empty starting text means no file at all, so none is written.
    if (!initial.isEmpty()) {
        QFile file(VTStoreCacheHandler::storeCacheFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope at the end of this block,
        // before the window reads it.
        file.write(initial);
    }

    VTSetting window;
    QSignalSpy shown(&window, &VTSetting::sigUpdateActionList);
    window.clickEnableOBSPluginCheckBox(checked);

    const QJsonObject cache = readCache();
    QCOMPARE(cache.value("plugins").toArray(), plugins);
    QCOMPARE(cache.contains("icons"), othersKept);
    if (othersKept) {
        QCOMPARE(cache.value("icons").toArray(), kIcons);
        QCOMPARE(cache.value("music").toArray(), kMusic);
        QCOMPARE(cache.value("sounds").toArray(), kSounds);
    }
    const QStringList damaged = keptAside();
    QCOMPARE(damaged.size(), aside ? 1 : 0);
    if (aside) {
        // The copy must hold the same bytes as the file that could not be read.
        QFile kept(QFileInfo(VTStoreCacheHandler::storeCacheFilePath()).dir().filePath(damaged.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), initial);
    }
    // One signal comes for each click, even in the rows where the stored entry does not change.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().at(0).toString(), kObsFolder);
    // Just the end of the path is compared, since the part before it depends on where the test
    // runs.
    QVERIFY(shown.first().at(1).toString().endsWith(QDir::toNativeSeparators("/Resources/plugins")));
    QCOMPARE(shown.first().at(2).toBool(), checked);
}

void TestObsToggle::checkBoxShowsTheStoredState()
{
    VTSetting window;
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("ObsStudioCheckBox"));
    QVERIFY(box);
    box->click();
    QVERIFY(box->isChecked());
    QVERIFY(VTStoreCacheHandler::isPluginEnabled("OBS Studio", kObsFolder));
    // Puts the box out of step with the file without a click, so the tick seen after
    // updateDisplay() must come from the stored state.
    box->setChecked(false);
    window.updateDisplay(kModel);
    QVERIFY(box->isChecked());
    // isHidden() is asked instead of isVisible(), because the window is never shown and
    // isVisible() would be false in any case.
    QVERIFY(!box->isHidden());
}

QTEST_MAIN(TestObsToggle)
#include "tst_obstoggle.moc"
