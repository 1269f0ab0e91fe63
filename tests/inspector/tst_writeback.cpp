/*
 * Checks that edits in the property inspector are written to the profile, and that refused,
 * unchanged or failed ones are not. Most tests follow one path: the fixture stores an action for a
 * tile, panelEditing shows it, a control is used or its signal emitted, and freshlyReadSettings
 * reads the result back through a new profile manager. That fresh read keeps a value held only in
 * memory from passing. The password tests need a keyring and are skipped without one. Hooks
 * replace message boxes and file choosers; they are static, so they have to be removed after use.
 */
#include "actions/vtactiondragrecord.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "catalogue/vtmultiactionlistwidget.h"
#include "inspector/audiooutputdeviceselectbutton.h"
#include "inspector/audioplaytypeselectbutton.h"
#include "inspector/customselectbutton.h"
#include "inspector/inspectorfilechooser.h"
#include "inspector/mouseeventpluginwidget.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtdroptextedit.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/zip/zipmanager.h"
#include "widgets/vtbaseselectbutton.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

using vt::test::builtIn;
using Pages = VTPropertyInspectorWidget::SystemPages;

namespace {

// The action's Settings as a store that has never seen the profile reads them from disk.
// The page's manifest as a new start reads it, the passwords of its password actions put back: they come as the
// keychain answers, which a read does not wait for.
QJsonObject freshlyReadManifest(const vt::test::InspectorFixture& fixture)
{
    // Separate from VTProfileManager::instance(), which the inspector's own saves may already have
    // filled with the new values.
    VTProfileManager fresh(Utilities::getVantorProfilePath());
    const QString path = QDir(fixture.page().folderPath).filePath("manifest.json");
    // Has to exist before the read, as the read is what sets the keychain lookup going.
    QSignalSpy answered(&fresh, &VTProfileManager::sigActionPasswordAnswered);
    const QJsonObject manifest = fresh.readProfile(path).object();
    // Without a password action there is nothing to wait for. If no answer comes within the wait's
    // default of five seconds, the manifest is returned as first read, and the caller's comparison
    // has to notice the missing password.
    if (!ManifestStore::hasPasswordAction(manifest) || !answered.wait())
        return manifest;
    // The first result is a copy without the answered password, so the page is read again.
    return fresh.readProfile(path).object();
}

// Looks at coordinates 0, 0 alone; a test that places its tile elsewhere would get an empty object
// here. An absent action or key also gives an empty object, so tests for absence should have
// another check beside it.
QJsonObject freshlyReadSettings(const vt::test::InspectorFixture& fixture)
{
    const QJsonObject manifest = freshlyReadManifest(fixture);
    return manifest.value("Actions")
        .toObject()
        .value(ActionData::coordinatesKey(0, 0))
        .toObject()
        .value("Settings")
        .toObject();
}

// The panel is shown because simulated keys and clicks are meant for visible widgets. The caller
// owns it and declares it after the fixture, so it is destroyed before the tile it edits.
std::unique_ptr<VTPropertyInspectorWidget> panelEditing(VTActionCanvasLabel* tile)
{
    auto panel = std::make_unique<VTPropertyInspectorWidget>();
    panel->show();
    panel->showActionPropertyInspectorWidget(tile);
    return panel;
}

// Whether any file below the folder holds the text.
bool anyFileHolds(const QString& folder, const QByteArray& text)
{
    // Hidden files and subfolders are included, so a leftover dot file counts as well. The search
    // compares raw bytes, which means that text inside a compressed archive is not found; an
    // archive has to be unpacked first.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

using Edit = std::function<void(const Pages&)>;
using IndexHandler = void (VTPropertyInspectorWidget::*)(int);

} // namespace

// Lets the function object and the member pointer travel through test data columns as QVariant
// values. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(IndexHandler)

class TstWriteBack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void controlsWriteTheirKey_data();
    void controlsWriteTheirKey();
    void fillingAPageWritesNothing();
    void longTextKeepsTheFirst500();
    void refusedValuesAreNotSaved_data();
    void refusedValuesAreNotSaved();
    void passwordIsMaskedAndKeptOutOfTheManifest();
    void passwordItemMadeInTheEditorStaysOutOfFilesAndExports();
    void failedSaveKeepsTheStoredActionAndSaysSo();
    void soundControlsStopOrLevelTheSoundFirst();
    void playTypeChooserIgnoresUnknownIndices_data();
    void playTypeChooserIgnoresUnknownIndices();
    void unknownOutputFallsBackToTheDefault();
    void droppedPaths_data();
    void droppedPaths();
    void chosenFileBecomesPathTitleAndPicture();
    void chosenAudioFileBecomesPathAndTitle();
    void mouseEditorEdits();
    void indexHandlersWriteOnlyAChange_data();
    void indexHandlersWriteOnlyAChange();
    void itemIndexGoesIntoTheItemAndItsPicture();
};

void TstWriteBack::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstWriteBack::cleanup()
{
    // A test's hook may capture its local variables by reference, so it must not survive the test,
    // even one that failed halfway.
    CustomMessageBox::setAnswerHook({});
}

void TstWriteBack::controlsWriteTheirKey_data()
{
    // The edit is a function run on the finished panel, which lets one test body serve controls as
    // different as text fields and check boxes. The key and value are what the settings must hold
    // afterwards.
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");

    QTest::newRow("website URL") << "system.website"
                                 << Edit([](const Pages& p) { QTest::keyClicks(p.websiteUrl, "x"); }) << "path"
                                 << QJsonValue("x");
    // The stored meaning is the reverse of the box: checking "GET request" writes openInBrowser as
    // false.
    QTest::newRow("GET request box") << "system.website"
                                     << Edit([](const Pages& p) { p.websiteGetRequest->setChecked(true); })
                                     << "openInBrowser" << QJsonValue(false);
    // textEdited is emitted by hand because setText would not emit it; the signal stands for
    // typing by the user.
    QTest::newRow("open arguments") << "system.open"
                                    << Edit([](const Pages& p) { Q_EMIT p.openArguments->textEdited("-v"); })
                                    << "appArguments" << QJsonValue("-v");
    QTest::newRow("text") << "system.text" << Edit([](const Pages& p) { QTest::keyClicks(p.textField, "hi"); })
                          << "pastedText" << QJsonValue("hi");
    // Near the left edge, where the indicator is; the centre of a wide check box may not react.
    QTest::newRow("send Enter") << "hardware.system.text" << Edit([](const Pages& p) {
        QTest::mouseClick(p.textEnter, Qt::LeftButton, {}, QPoint(4, p.textEnter->height() / 2));
    }) << "isSendingEnter" << QJsonValue(true);
    QTest::newRow("copy and paste") << "system.text"
                                    << Edit([](const Pages& p) { p.textCopyAndPaste->setChecked(true); })
                                    << "useCopyAndPaste" << QJsonValue(true);
    QTest::newRow("UDP address") << "network.udp"
                                 << Edit([](const Pages& p) { QTest::keyClicks(p.udpAddress, "10.0.0.7"); })
                                 << "networkIP" << QJsonValue("10.0.0.7");
    // The expected value is the string "9000". A number would not compare equal, as QJsonValue
    // keeps the two types apart.
    QTest::newRow("UDP port is a string")
        << "network.udp" << Edit([](const Pages& p) { QTest::keyClicks(p.udpPort, "9000"); }) << "networkPort"
        << QJsonValue("9000");
    // The packet is stored in pairs of digits with a space between them, and the case is kept:
    // 0a1B becomes 0a 1B.
    QTest::newRow("UDP packet") << "network.udp" << Edit([](const Pages& p) { QTest::keyClicks(p.udpPacket, "0a1B"); })
                                << "networkPacket" << QJsonValue("0a 1B");
}

void TstWriteBack::controlsWriteTheirKey()
{
    QFETCH(QString, uuid);
    QFETCH(Edit, edit);
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);

    vt::test::InspectorFixture fixture;
    // The extra key belongs to no control. It must still be 7 afterwards, which shows that an edit
    // changes its own key and does not rebuild the settings from the page.
    VTActionCanvasLabel* tile = fixture.tile(builtIn(uuid), QJsonObject {{"untouched", 7}});
    const auto panel = panelEditing(tile);

    edit(panel->systemPages());

    const QJsonObject settings = freshlyReadSettings(fixture);
    QCOMPARE(settings.value(key), stored);
    QCOMPARE(settings.value("untouched").toInt(), 7);
}

// Filling the controls can emit the same change signals as an edit. The settings compared at the
// end must equal the ones put in, with no default added for a control that has no stored value.
void TstWriteBack::fillingAPageWritesNothing()
{
    vt::test::InspectorFixture fixture;
    const QJsonObject settings {{"pastedText", "kept"}, {"isSendingEnter", true}};
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.text"), settings);
    const auto panel = panelEditing(tile);
    QCOMPARE(panel->systemPages().textField->toPlainText(), QStringLiteral("kept"));
    QVERIFY(panel->systemPages().textEnter->isChecked());
    // "kept" has 4 characters, so the counter is also brought up to date when a page is filled.
    QCOMPARE(panel->systemPages().textCounter->text(), QStringLiteral("4 / 500"));
    QCOMPARE(freshlyReadSettings(fixture), settings);
}

void TstWriteBack::longTextKeepsTheFirst500()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.text"));
    const auto panel = panelEditing(tile);
    const QString text(600, QLatin1Char('a'));
    // Set in one step, as a paste would do it, and not typed: the limit has to hold for a text
    // that jumps from 0 to 600.
    panel->systemPages().textField->setPlainText(text);

    QCOMPARE(freshlyReadSettings(fixture).value("pastedText").toString(), text.left(500));
    QCOMPARE(panel->systemPages().textCounter->text(), QStringLiteral("500 / 500"));
    // The limit applies to what is stored and counted; the field itself keeps the 600 characters.
    QCOMPARE(panel->systemPages().textField->toPlainText().size(), 600);
}

void TstWriteBack::refusedValuesAreNotSaved_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("key");

    // Emitting the signal directly passes by a validator or length limit on the field, so the
    // handler's own check is what is tested.
    QTest::newRow("port with a letter") << "network.udp"
                                        << Edit([](const Pages& p) { Q_EMIT p.udpPort->textEdited("12a"); })
                                        << "networkPort";
    QTest::newRow("address out of range")
        << "network.udp" << Edit([](const Pages& p) { Q_EMIT p.udpAddress->textEdited("300.1.1.1"); }) << "networkIP";
    QTest::newRow("password with an ideograph") << "system.password" << Edit([](const Pages& p) {
        Q_EMIT p.passwordField->textEdited(QString("ab") + QChar(0x4E2D));
    }) << "pastedText";
    QTest::newRow("password of 33 characters") << "system.password" << Edit([](const Pages& p) {
        Q_EMIT p.passwordField->textEdited(QString(33, QLatin1Char('x')));
    }) << "pastedText";
}

void TstWriteBack::refusedValuesAreNotSaved()
{
    QFETCH(QString, uuid);
    QFETCH(Edit, edit);
    QFETCH(QString, key);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(uuid));
    const auto panel = panelEditing(tile);
    edit(panel->systemPages());
    // The value must be absent from the file and from the tile; a value left on the tile could be
    // written by a later save.
    QVERIFY(!freshlyReadSettings(fixture).contains(key));
    QVERIFY(!tile->getSettings().contains(key));
}

void TstWriteBack::passwordIsMaskedAndKeptOutOfTheManifest()
{
    // Without this variable the password could end up in the keyring of the person running the
    // tests, or the test could fail for want of one.
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QSKIP("needs the private keyring of run-with-keyring.sh");
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.password"));
    const auto panel = panelEditing(tile);
    QLineEdit* field = panel->systemPages().passwordField;
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    // Includes an apostrophe, so quoting on the way to the keyring and back is covered too.
    QTest::keyClicks(field, "s3cret'pw");

    // Read as raw bytes, so the password is found under whichever key it might stand. The fresh
    // read after it shows the other half: the password is not lost, it comes back from the
    // keychain.
    QFile manifest(QDir(fixture.page().folderPath).filePath("manifest.json"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    QVERIFY(!manifest.readAll().contains("s3cret"));
    QCOMPARE(freshlyReadSettings(fixture).value("pastedText").toString(), QStringLiteral("s3cret'pw"));

    // The password is readable just while the pointer is over the eye: enter switches the field to
    // plain text and leave masks it again.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(panel->systemPages().passwordEye, &enter);
    QCOMPARE(field->echoMode(), QLineEdit::Normal);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel->systemPages().passwordEye, &leave);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
}

void TstWriteBack::passwordItemMadeInTheEditorStaysOutOfFilesAndExports()
{
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        QSKIP("needs the private keyring of run-with-keyring.sh");
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"));
    const auto panel = panelEditing(tile);
    panel->onShowMultiActionConfigWidget();
    VTMultiActionConfigWidget editor;
    // Editor and panel are built separately here, so the test makes the connection itself. Through
    // it, the item that becomes current in the editor brings up its page in the panel.
    connect(&editor, &VTMultiActionConfigWidget::sigMultiActionCurrentItemChanged, panel.get(),
        &VTPropertyInspectorWidget::onMultiActionCurrentItemChanged);
    // Gives the list enough room for the drop position 60, 100 to lie inside it.
    editor.resize(900, 700);
    editor.show();
    editor.setMultiActionPointer(tile);

    const QString uuid = builtIn("system.password");
    const QFileInfo plugin(VTPluginManager::instance()->findPluginPathByUUID(uuid));
    // Drag and drop events only borrow their mime data, so the record is owned here and outlives
    // both events.
    std::unique_ptr<QMimeData> record(
        VTActionDragRecord::create(VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid),
            Utilities::getManifestJsonData(plugin.filePath()), plugin.absolutePath(), plugin.fileName()));
    // A drop reaches the widget that took the drag when it entered.
    QDragEnterEvent enter(QPoint(60, 100), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.listWidget()->viewport(), &enter);
    QDropEvent drop(QPointF(60, 100), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.listWidget()->viewport(), &drop);
    // Confirms the drop before typing. The password field then edits this item and not the key,
    // because the current-item signal has told the panel about it.
    QCOMPARE(editor.listWidget()->count(), 1);
    QTest::keyClicks(panel->systemPages().passwordField, "s3cret'pw");

    // The search covers the whole profile folder, not just this page's manifest.
    const QString scene = tile->getCurrentMainProfilePath();
    QVERIFY(!anyFileHolds(scene, "s3cret"));
    // A multi-action keeps its items in an Actions array inside the action itself, so the path
    // runs through Actions twice: first by coordinates, then by position.
    const QJsonObject item = freshlyReadManifest(fixture)
                                 .value("Actions")
                                 .toObject()
                                 .value(ActionData::coordinatesKey(0, 0))
                                 .toObject()
                                 .value("Actions")
                                 .toArray()
                                 .first()
                                 .toObject();
    QCOMPARE(item.value("Settings").toObject().value("pastedText").toString(), QStringLiteral("s3cret'pw"));

    QTemporaryDir archives;
    const QString archive = archives.filePath("Shared.vantorProfile");
    // Made before the export starts, since the call returns before the work is finished and the
    // result is announced by this signal.
    QSignalSpy exported(VTProfileManager::instance(), &VTProfileManager::sigExportProfile);
    QVERIFY(VTProfileManager::instance()->exportProfile(scene, archive));
    QVERIFY(exported.wait());
    // The archive's own bytes are compressed, so a search in them would find nothing even if the
    // password were there.
    ZipManager unpacker;
    QSignalSpy unpacked(&unpacker, &ZipManager::unPackageFinish);
    unpacker.unPackage(archive, archives.filePath("unpacked"), QString(), false);
    QVERIFY(unpacked.wait());
    // Guards the search that follows: an empty folder would hold no password either.
    QVERIFY(QFileInfo::exists(archives.filePath("unpacked/manifest.json")));
    QVERIFY(!anyFileHolds(archives.filePath("unpacked"), "s3cret"));
}

void TstWriteBack::failedSaveKeepsTheStoredActionAndSaysSo()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("network.udp"), QJsonObject {{"networkPort", "80"}});
    const auto panel = panelEditing(tile);
    // A folder in the place of the manifest: the store cannot replace it.
    const QString manifestPath = QDir(fixture.page().folderPath).filePath("manifest.json");
    // Done after the tile and panel are set up, so port 80 has been stored and loaded before
    // saving becomes impossible.
    QVERIFY(QFile::remove(manifestPath));
    QVERIFY(QDir().mkpath(manifestPath));
    int boxes = 0;
    // Counts error boxes alone, so another kind of box would be answered but not mistaken for the
    // report of the failed save.
    CustomMessageBox::setAnswerHook([&](const CustomMessageBox::Request& request) {
        boxes += request.kind == CustomMessageBox::Kind::Error ? 1 : 0;
        return QMessageBox::Ok;
    });

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("could not be saved"));
    // 81 is a valid port, so the value passes the check on the input and the save is what fails.
    Q_EMIT panel->systemPages().udpPort->textEdited("81");

    QCOMPARE(boxes, 1);
    // The refused value must be gone from the tile and from the manager's cached action. If either
    // kept 81, the inspector would show a value that is not on disk, or a later save would write
    // it.
    QCOMPARE(tile->getSettings().value("networkPort").toString(), QStringLiteral("80"));
    const ActionData cached
        = VTProfileManager::instance()->onGetAction(fixture.page().folderName, fixture.page().folderPath, 0, 0);
    QCOMPARE(cached.settings.value("networkPort").toString(), QStringLiteral("80"));
}

void TstWriteBack::soundControlsStopOrLevelTheSoundFirst()
{
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("soundboard.playaudio"));
    const auto panel = panelEditing(tile);
    const Pages& pages = panel->systemPages();
    QVERIFY(!pages.soundboard->isHidden());
    // A new action has no stored volume; the slider then stands at 50.
    QCOMPARE(pages.soundVolume->value(), 50);
    QSignalSpy stops(tile, &VTActionCanvasLabel::sigStopAudioPlay);
    QSignalSpy levels(tile, &VTActionCanvasLabel::sigAdjustAudioPlayVolume);

    // Type 0 equals the missing value, so the file may lack the key or hold 0. The stop is
    // expected either way, as it comes with the choice and not with a change of the stored value.
    Q_EMIT pages.soundPlayType->audioPlayTypeChanged(0);
    QCOMPARE(stops.count(), 1);
    QVERIFY(
        !freshlyReadSettings(fixture).contains("actionType") || freshlyReadSettings(fixture).value("actionType") == 0);
    Q_EMIT pages.soundPlayType->audioPlayTypeChanged(2);
    QCOMPARE(stops.count(), 2);
    // The stop signal names the action, so a listener can tell which sound is meant.
    QCOMPARE(stops.at(1).at(0).toString(), tile->getActionID());
    QCOMPARE(freshlyReadSettings(fixture).value("actionType").toInt(), 2);

    pages.soundVolume->setValue(70);
    QCOMPARE(levels.count(), 1);
    // The third argument is the volume as a fraction, 70 becoming 0.7, while the settings keep the
    // whole number. QCOMPARE compares doubles with a small tolerance, so rounding does not matter.
    QCOMPARE(levels.at(0).at(2).toDouble(), 0.7);
    QCOMPARE(freshlyReadSettings(fixture).value("volume").toInt(), 70);
}

void TstWriteBack::playTypeChooserIgnoresUnknownIndices_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("replay") << 2 << "播放/重启";
    // The two unknown rows lie on either side of the valid range and expect an empty text, which
    // the test uses as the mark of a refused index.
    QTest::newRow("past the end") << 4 << "";
    QTest::newRow("negative") << -1 << "";
}

void TstWriteBack::playTypeChooserIgnoresUnknownIndices()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    AudioPlayTypeSelectButton chooser;
    QSignalSpy changes(&chooser, &AudioPlayTypeSelectButton::audioPlayTypeChanged);
    chooser.setCurrentIndex(index);
    QCOMPARE(chooser.text(), text);
    // A refused index leaves the chooser at 0: both 4 and -1 end there, while 2 is taken over.
    QCOMPARE(chooser.currentIndex(), text.isEmpty() ? 0 : index);
    // Setting the index from code is silent even when it is valid; otherwise filling a page would
    // look like an edit.
    QCOMPARE(changes.count(), 0);
}

void TstWriteBack::unknownOutputFallsBackToTheDefault()
{
    AudioOutputDeviceSelectButton chooser;
    QSignalSpy changes(&chooser, &AudioOutputDeviceSelectButton::audioOutputDeviceChanged);
    chooser.setCurrentDevice(QStringLiteral("no such output"));
    // Here the code does report a change, because the stored name no longer matches the output in
    // use and the listener has to learn of the fallback.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(chooser.text(), QMediaDevices::defaultAudioOutput().description());
    chooser.updateMenu();
    int listedDefault = 0;
    // Looks for the default's name among the entries: falling back must neither leave it out nor
    // list it twice. Separators are skipped, since their empty text would match on a machine
    // without an output, where the default's description is empty.
    for (QAction* action : chooser.menu()->actions())
        listedDefault
            += !action->isSeparator() && action->text() == QMediaDevices::defaultAudioOutput().description() ? 1 : 0;
    QCOMPARE(listedDefault, 1);
}

void TstWriteBack::droppedPaths_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("expected");

    // Static, because the rows are used after this function has returned and the folder is deleted
    // together with its object.
    static QTemporaryDir folder;
    const QString file = folder.filePath("song.mp3");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    const QString link = folder.filePath("link.mp3");
    QFile::link(file, link);
    QTest::newRow("existing file") << "file://" + file << file;
    QTest::newRow("existing folder") << "file://" + folder.path() << folder.path();
    // The canonical path is expected, as the temporary folder may itself be reached through a
    // link.
    QTest::newRow("link resolved") << "file://" + link << QFileInfo(file).canonicalFilePath();
    // A path that does not exist gives an empty string, the same answer as for an address that is
    // not a local file.
    QTest::newRow("missing file") << "file://" + folder.filePath("none") << QString();
    QTest::newRow("web address") << "https://example.org/a" << QString();
}

void TstWriteBack::droppedPaths()
{
    QFETCH(QString, dropped);
    QFETCH(QString, expected);
    QCOMPARE(VTDropTextEdit::droppedPath(dropped), expected);
}

void TstWriteBack::chosenFileBecomesPathTitleAndPicture()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("notes.txt");
    QFile(file).open(QIODevice::WriteOnly);
    // Returns the file in place of a dialog. It captures a local by reference and cleanup does not
    // remove it, so the test does so right after the click.
    InspectorFileChooser::setAnswerHook(
        [&](InspectorFileChooser::Kind, const QString&, const QString&, const QString&) { return file; });
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.open"));
    const auto panel = panelEditing(tile);

    QTest::mouseClick(panel->systemPages().openFileButton, Qt::LeftButton);
    InspectorFileChooser::setAnswerHook({});

    QCOMPARE(freshlyReadSettings(fixture).value("path").toString(), file);
    const QJsonObject state = fixture.storedAction().value("States").toArray().at(0).toObject();
    // The title is the file name without folder and suffix: notes.txt gives notes.
    QCOMPARE(state.value("Title").toString(), QStringLiteral("notes"));
    QVERIFY(!state.value("Image").toString().isEmpty());
    // The chooser's folder is remembered for the next time. Both sides are made canonical, so a
    // link in the temporary path makes no difference.
    QCOMPARE(QDir(Utilities::getOpenFilePath()).canonicalPath(), QDir(folder.path()).canonicalPath());
}

void TstWriteBack::chosenAudioFileBecomesPathAndTitle()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("beep.wav");
    QFile(file).open(QIODevice::WriteOnly);
    InspectorFileChooser::setAnswerHook(
        [&](InspectorFileChooser::Kind, const QString&, const QString&, const QString&) { return file; });
    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn("soundboard.playaudio"));
    const auto panel = panelEditing(tile);
    QSignalSpy stops(tile, &VTActionCanvasLabel::sigStopAudioPlay);

    QTest::mouseClick(panel->systemPages().soundFileButton, Qt::LeftButton);
    InspectorFileChooser::setAnswerHook({});

    QCOMPARE(freshlyReadSettings(fixture).value("path").toString(), file);
    QCOMPARE(fixture.storedAction().value("States").toArray().at(0).toObject().value("Title").toString(),
        QStringLiteral("beep"));
    // A lower bound, because the test asks that the old sound is stopped and not how many steps of
    // the change ask for it.
    QVERIFY(stops.count() >= 1);
    QCOMPARE(QDir(Utilities::getSelectAudioFilePath()).canonicalPath(), QDir(folder.path()).canonicalPath());
}

void TstWriteBack::mouseEditorEdits()
{
    vt::test::InspectorFixture fixture;
    // Starts with button index 1, so the reset to 0 below is a visible change and not the value
    // that was there before.
    VTActionCanvasLabel* tile = fixture.tile(builtIn("mouse.event"),
        QJsonObject {{"mouseEventIndex", 0}, {"mouseButtonIndex", 1}, {"mouseRadioButtonIndex", 0}});
    const auto panel = panelEditing(tile);
    MouseEventPluginWidget* editor = panel->mouseEventPage();

    // Another event can offer another set of buttons, so the old index could point at the wrong
    // one or past the end. Choosing event 3 therefore also stores button index 0 and leaves two
    // entries in the chooser.
    Q_EMIT editor->sigEventChanged(3);
    QJsonObject settings = freshlyReadSettings(fixture);
    QCOMPARE(settings.value("mouseEventIndex").toInt(), 3);
    QCOMPARE(settings.value("mouseButtonIndex").toInt(), 0);
    QCOMPARE(editor->buttonChooser()->getItems().size(), 2);

    // Three edits follow without a read between them; the values checked afterwards show that a
    // later save keeps the earlier ones. The negative numbers must survive as they are, -1
    // included, and not be taken for "not set".
    Q_EMIT editor->sigCoordinateChanged(-1, 300);
    Q_EMIT editor->sigAmountOfWheelMovementChanged(-12);
    Q_EMIT editor->sigButtonClicked(2);
    settings = freshlyReadSettings(fixture);
    QCOMPARE(settings.value("xCoordinate").toInt(), -1);
    QCOMPARE(settings.value("yCoordinate").toInt(), 300);
    QCOMPARE(settings.value("amountOfWheelMovement").toInt(), -12);
    QCOMPARE(settings.value("mouseRadioButtonIndex").toInt(), 2);
}

void TstWriteBack::indexHandlersWriteOnlyAChange_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<IndexHandler>("handler");
    QTest::addColumn<QJsonObject>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<QJsonObject>("after");

    using Panel = VTPropertyInspectorWidget;
    // Named with the column's type, so that the rows store an IndexHandler; streaming the member
    // pointer directly would give the compiler no such target type.
    const IndexHandler brightness = &Panel::onDeviceBrightnessActionChanged;
    const IndexHandler media = &Panel::multimediaActionChanged;
    const IndexHandler vMix = &Panel::vMixShortcutChanged;
    QTest::newRow("brightness darker") << "device.brightness" << brightness << QJsonObject() << 1
                                       << QJsonObject {{"actionIdx", 1}};
    // A missing actionIdx reads as 0, so choosing 0 is no change and the settings must stay empty,
    // without an actionIdx of 0 being added.
    QTest::newRow("brightness brighter is the missing value")
        << "device.brightness" << brightness << QJsonObject() << 0 << QJsonObject();
    QTest::newRow("media key") << "system.multimedia" << media << QJsonObject {{"actionIdx", 2}} << 6
                               << QJsonObject {{"actionIdx", 6}};
    // Volume and media keys share one handler and one key, so an index such as 18 has to pass
    // through it unaltered.
    QTest::newRow("volume knob operation")
        << "system.volume" << media << QJsonObject() << 18 << QJsonObject {{"actionIdx", 18}};
    QTest::newRow("media key unchanged") << "system.multimedia" << media << QJsonObject() << 0 << QJsonObject();
    QTest::newRow("vMix shortcut") << "vmix.shortcut" << vMix << QJsonObject() << 3 << QJsonObject {{"shortcutIdx", 3}};
    // The opposite start to the row above: 3 is already stored, and choosing it again must leave
    // the settings as they were.
    QTest::newRow("vMix shortcut unchanged")
        << "vmix.shortcut" << vMix << QJsonObject {{"shortcutIdx", 3}} << 3 << QJsonObject {{"shortcutIdx", 3}};
    QTest::newRow("vMix first shortcut is the missing value")
        << "vmix.shortcut" << vMix << QJsonObject() << 0 << QJsonObject();
}

void TstWriteBack::indexHandlersWriteOnlyAChange()
{
    QFETCH(QString, uuid);
    QFETCH(IndexHandler, handler);
    QFETCH(QJsonObject, before);
    QFETCH(int, index);
    QFETCH(QJsonObject, after);

    vt::test::InspectorFixture fixture;
    VTActionCanvasLabel* tile = fixture.tile(builtIn(uuid), before);
    const auto panel = panelEditing(tile);

    (panel.get()->*handler)(index);

    // Whole objects are compared, so a key written needlessly fails the test just as a wrong value
    // would. The tile is checked too, since it holds its own settings.
    QCOMPARE(freshlyReadSettings(fixture), after);
    QCOMPARE(tile->getSettings(), after);
}

void TstWriteBack::itemIndexGoesIntoTheItemAndItsPicture()
{
    vt::test::InspectorFixture fixture;
    // The key has a setting of its own that must come through untouched, while the item starts
    // with empty settings.
    VTActionCanvasLabel* tile = fixture.tile(builtIn("multiactions.routine"), QJsonObject {{"cycleNumber", 2}});
    tile->setMultiActionData({QJsonObject {{"UUID", builtIn("device.brightness")}, {"Settings", QJsonObject()},
        {"States", QJsonArray {QJsonObject {{"Title", ""}}}}}});
    const auto panel = panelEditing(tile);
    panel->onShowMultiActionConfigWidget();
    // Makes item 0 the target of the edits; from here the brightness page writes into the item and
    // not into the key.
    panel->onMultiActionCurrentItemChanged(0, builtIn("device.brightness"));
    QVERIFY(!panel->navigationPages().brightness->isHidden());

    // Index 1 and not 0, because 0 is the missing value and would write nothing.
    Q_EMIT panel->navigationPages().brightnessChooser->sigIndexChanged(1);

    const QJsonObject stored = fixture.storedAction();
    QCOMPARE(stored.value("Actions").toArray().at(0).toObject().value("Settings").toObject(),
        QJsonObject({{"actionIdx", 1}}));
    // Compared as a whole, so an actionIdx that landed in the key's settings would fail here.
    QCOMPARE(stored.value("Settings").toObject(), QJsonObject({{"cycleNumber", 2}}));
    // The preview must show the item's picture as it is after the edit, not the key's; images are
    // compared because pixmaps have no comparison by content.
    QCOMPARE(panel->getActionPropertyInspectorLabel()->pixmap().toImage(), tile->getMultiActionItemPixmap(0).toImage());
}

QTEST_MAIN(TstWriteBack)
#include "profiles/utilities.h"
#include "tst_writeback.moc"
