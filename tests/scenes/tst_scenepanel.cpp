/*
 * Drives the scene panel, VTDeviceProfileManageWidget, and checks that its list agrees with what
 * is stored. An order exists in up to three places: the rows shown, the saved display order and
 * the manifest list of the store; after a change the tests compare those that matter. Scenes and
 * the saved current scene are set up first, then SceneHost builds the panel, and spies watch what
 * it asks for. The host answers requests to create or remove a scene, so a click can be followed
 * through to its result. A second model, whose themes the panel does not list, shows which calls
 * must leave the buttons alone.
 */
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"
#include "scenefixture.h"
#include "scenes/modelpicture.h"
#include "support/testenvironment.h"
#include "widgets/vtbaseselectbutton.h"
#include "widgets/vtradiobutton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using vt::test::SceneHost;

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");
// Scenes of this model are kept in the store like others, but the panel builds no buttons for
// them.
const QString kThemeModel = QStringLiteral("Vantor[L717]");

// The saved display order, which outlives the panel and the store and is read again by the next
// panel.
QStringList storedOrder(const QString& modelKey)
{
    return Utilities::getDisplayProfileList(VTCoreConfiguration::getSoftwareUUID(), modelKey, {});
}

// The order inside the store itself, which can differ from the saved one. An unknown model gives
// an empty list.
QStringList storeIds(const QString& modelKey)
{
    QStringList ids;
    for (const ProfileInformation& entry : VTProfileManager::instance()->getManifestProfileNameList().value(modelKey))
        ids.append(entry.profileID);
    return ids;
}

} // namespace

// Each test begins with an emptied store and kModel as the current device, and builds its own
// panel once its scenes exist.
class TstScenePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void init();
    void cleanup();

    void storedOrderIsCleanedAndWrittenBack();
    void withoutStoredOrderTheStoreOrderIsKept();
    void currentSceneNotListedLeavesNothingChecked();
    void deletion();
    void declinedRemovalLeavesNoCurrentButton();
    void reorder_data();
    void reorder();
    void reorderForAnUnshownModelIsIgnored();
    void themeModelChangesNoButtons();
    void picturesAndSaveButton_data();
    void picturesAndSaveButton();
    void chosenDeviceIsAnnounced();
    void addRenameDeleteReorderSurviveARestart();
    void longListBuildsButtonsAsTheyComeIntoView();

private:
    // Owns the panel; cleanup destroys that after each test while the host itself lives on.
    SceneHost m_host;
};

void TstScenePanel::init()
{
    SceneHost::clearStoredScenes();
    Utilities::saveCurrentDevice(kModel);
}

void TstScenePanel::cleanup()
{
    // The panel goes first, as it works on the store that is released next.
    m_host.panel.reset();
    VTProfileManager::release();
}

void TstScenePanel::storedOrderIsCleanedAndWrittenBack()
{
    const ProfileInformation p = SceneHost::createScene(kModel);
    const ProfileInformation q = SceneHost::createScene(kModel);
    const ProfileInformation r = SceneHost::createScene(kModel);
    // The saved order names r and p, an entry Z with no scene behind it, and leaves q out.
    // Cleaning drops Z and puts q at the end: r, p, q.
    Utilities::updateDisplayProfileList(
        VTCoreConfiguration::getSoftwareUUID(), kModel, {r.profileID, p.profileID, QStringLiteral("Z.vtProfile")});

    m_host.makePanel();
    QCOMPARE(m_host.shownIds(), QStringList({r.profileID, p.profileID, q.profileID}));
    // The cleaned order is saved as well, not merely shown, so Z does not return with the next
    // panel.
    QCOMPARE(storedOrder(kModel), QStringList({r.profileID, p.profileID, q.profileID}));
    QCOMPARE(m_host.panel->shownModelKey(), kModel);
}

void TstScenePanel::withoutStoredOrderTheStoreOrderIsKept()
{
    const ProfileInformation p = SceneHost::createScene(kModel);
    const ProfileInformation q = SceneHost::createScene(kModel);
    // Makes the second scene the current one, so that a panel which simply checked its first
    // button would fail.
    Utilities::saveDeviceConfig(kModel, q.profileID, q.folderPath);

    m_host.makePanel();
    QCOMPARE(m_host.shownIds(), QStringList({p.profileID, q.profileID}));
    // Nothing was saved before; building the panel alone has written the store's order.
    QCOMPARE(storedOrder(kModel), QStringList({p.profileID, q.profileID}));
    const QList<VTRadioButton*> buttons = m_host.panel->sceneButtons();
    QVERIFY(!buttons.at(0)->isChecked());
    QVERIFY(buttons.at(1)->isChecked());
    QCOMPARE(m_host.panel->currentButton(), buttons.at(1));
    QCOMPARE(buttons.at(1)->text(), q.name);
}

void TstScenePanel::currentSceneNotListedLeavesNothingChecked()
{
    SceneHost::createScene(kModel);
    SceneHost::createScene(kModel);
    // The saved current scene matches no listed one. The panel must not fall back to another,
    // which would show a scene as active that is not.
    Utilities::saveDeviceConfig(kModel, QStringLiteral("Gone.vtProfile"), QStringLiteral("/nowhere"));
    m_host.makePanel();
    QCOMPARE(m_host.panel->sceneButtons().size(), 2);
    QVERIFY(!m_host.panel->currentButton());
    for (VTRadioButton* button : m_host.panel->sceneButtons())
        QVERIFY(!button->isChecked());
}

void TstScenePanel::deletion()
{
    const ProfileInformation a = SceneHost::createScene(kModel);
    const ProfileInformation b = SceneHost::createScene(kModel);
    const ProfileInformation c = SceneHost::createScene(kModel);
    // The middle scene is checked, so the steps run from a, b, c with b checked to a, b, then to a
    // alone with the check, and finally to one new scene.
    Utilities::saveDeviceConfig(kModel, b.profileID, b.folderPath);
    m_host.makePanel();
    // The spies are attached after the panel is built, so signals sent during construction do not
    // count.
    QSignalSpy selected(m_host.panel.get(), &VTDeviceProfileManageWidget::sigSelectProfile);
    QSignalSpy created(m_host.panel.get(), &VTDeviceProfileManageWidget::sigCreateProfile);

    // An unchecked scene goes quietly.
    m_host.panel->onDeleteProfile(c);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(m_host.shownIds(), QStringList({a.profileID, b.profileID}));
    QCOMPARE(storedOrder(kModel), QStringList({a.profileID, b.profileID}));

    // The checked scene hands the check to the top button and selects it.
    m_host.panel->onDeleteProfile(b);
    QCOMPARE(selected.count(), 1);
    // The signal carries the whole entry, not just an id, so the receiver can switch without a
    // lookup.
    QCOMPARE(selected.at(0).at(0).value<ProfileInformation>(), a);
    QVERIFY(m_host.panel->sceneButtons().at(0)->isChecked());
    QCOMPARE(m_host.panel->currentButton(), m_host.panel->sceneButtons().at(0));

    // An entry the panel does not hold changes nothing; the last scene asks for a new one, which comes back checked.
    m_host.panel->onDeleteProfile(ProfileInformation(
        QStringLiteral("X.vtProfile"), QStringLiteral("/x"), kModel, QStringLiteral("X"), QString()));
    QCOMPARE(m_host.shownIds(), QStringList({a.profileID}));
    m_host.panel->onDeleteProfile(a);
    QCOMPARE(created.count(), 1);
    QCOMPARE(m_host.panel->sceneButtons().size(), 1);
    QVERIFY(m_host.panel->sceneButtons().at(0)->isChecked());
    // The replacement scene has also reached the saved order, where the id of a is gone.
    QCOMPARE(storedOrder(kModel), m_host.shownIds());
}

void TstScenePanel::declinedRemovalLeavesNoCurrentButton()
{
    SceneHost::createScene(kModel);
    const ProfileInformation b = SceneHost::createScene(kModel);
    Utilities::saveDeviceConfig(kModel, b.profileID, b.folderPath);
    // Built directly instead of through makePanel, so the host does not answer the removal request
    // and it stays unconfirmed.
    m_host.panel = std::make_unique<VTDeviceProfileManageWidget>();
    QSignalSpy removed(m_host.panel.get(), &VTDeviceProfileManageWidget::sigRemoveProfile);

    m_host.panel->findChild<QPushButton*>(QStringLiteral("removeProfileButton"))->click();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<ProfileInformation>(), b);
    // Nobody confirmed: the button stays checked, but a second press has no scene to remove.
    QVERIFY(m_host.panel->sceneButtons().at(1)->isChecked());
    // Asking for the removal already gives up the current button, although its check mark is still
    // showing. That is what keeps a second press from sending the request again.
    QVERIFY(!m_host.panel->currentButton());
    m_host.panel->onClickRemoveProfile();
    QCOMPARE(removed.count(), 1);

    // On the theme model the request carries an empty entry.
    Utilities::saveCurrentDevice(kThemeModel);
    m_host.panel->onClickRemoveProfile();
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(1).at(0).value<ProfileInformation>(), ProfileInformation());
}

// The order column spells the expected rows, with A, B and C standing for the scenes in the order
// of their creation.
void TstScenePanel::reorder_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");

    QTest::newRow("same place") << 2 << 2 << "ABC";
    QTest::newRow("negative from") << -1 << 0 << "ABC";
    QTest::newRow("negative to") << 0 << -1 << "ABC";
    QTest::newRow("from past the end") << 3 << 0 << "ABC";
    // With three rows, to may be 0 to 3, where 3 means the end; 5 is refused, not cut down to the
    // end.
    QTest::newRow("to beyond the end") << 0 << 5 << "ABC";
    QTest::newRow("top to the end") << 0 << 3 << "BCA";
    QTest::newRow("bottom to the top") << 2 << 0 << "CAB";
    // to is the row the scene ends up in: moving A from 0 to 1 gives BAC. Read as "insert before
    // row 1", the same call would change nothing.
    QTest::newRow("top to the middle") << 0 << 1 << "BAC";
}

void TstScenePanel::reorder()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);

    // Maps each letter to the id of its scene, so that the rows above can be written as short
    // words.
    QHash<QChar, QString> ids;
    for (const QChar letter : QStringLiteral("ABC"))
        ids.insert(letter, SceneHost::createScene(kModel).profileID);
    m_host.makePanel();
    m_host.panel->onAdjustProfileDisplaySequence(from, to);

    QStringList expected;
    for (const QChar letter : order)
        expected.append(ids.value(letter));
    // Rows shown, saved order and store must agree; if one lagged behind, the next start would
    // bring back another order.
    QCOMPARE(m_host.shownIds(), expected);
    QCOMPARE(storedOrder(kModel), expected);
    QCOMPARE(storeIds(kModel), expected);
}

void TstScenePanel::reorderForAnUnshownModelIsIgnored()
{
    const ProfileInformation a = SceneHost::createScene(kModel);
    const ProfileInformation b = SceneHost::createScene(kModel);
    const ProfileInformation theme = SceneHost::createScene(kThemeModel);
    m_host.makePanel();

    // The theme model becomes current; its themes are not listed, so the buttons stay the other model's.
    Utilities::saveCurrentDevice(kThemeModel);
    // The shown rows and the current device now belong to different models, which is the state
    // this test is about.
    m_host.panel->initProfileWidgetDisplay(kThemeModel);
    QCOMPARE(m_host.shownIds(), QStringList({a.profileID, b.profileID}));
    // With two rows this is a valid move that would give b, a. It is refused because of the model,
    // not because of its range.
    m_host.panel->onAdjustProfileDisplaySequence(0, 2);

    // Neither model may change: row numbers taken from one model's buttons mean nothing in the
    // other's list.
    QCOMPARE(storeIds(kThemeModel), QStringList({theme.profileID}));
    QCOMPARE(storedOrder(kThemeModel), QStringList({theme.profileID}));
    QCOMPARE(m_host.shownIds(), QStringList({a.profileID, b.profileID}));
    QCOMPARE(storeIds(kModel), QStringList({a.profileID, b.profileID}));
}

void TstScenePanel::themeModelChangesNoButtons()
{
    const ProfileInformation a = SceneHost::createScene(kModel);
    const ProfileInformation theme = SceneHost::createScene(kThemeModel);
    const ProfileInformation theme2 = SceneHost::createScene(kThemeModel);
    // Leaves theme out and names an entry that does not exist, so there is something to clean up
    // later on.
    Utilities::updateDisplayProfileList(
        VTCoreConfiguration::getSoftwareUUID(), kThemeModel, {theme2.profileID, QStringLiteral("Old.vtProfile")});
    m_host.makePanel();

    // These slots receive an entry of a model that is not shown; each must leave the single button
    // as it is.
    m_host.panel->onAddProfile(theme);
    m_host.panel->onRenameProfile(theme);
    m_host.panel->onDeleteProfile(theme);
    QCOMPARE(m_host.shownIds(), QStringList({a.profileID}));

    m_host.panel->initProfileWidgetDisplay(kThemeModel);
    QCOMPARE(m_host.shownIds(), QStringList({a.profileID}));
    // Although no button changed, the theme model's saved order was cleaned: the unknown entry is
    // dropped and the unlisted theme follows theme2.
    QCOMPARE(storedOrder(kThemeModel), QStringList({theme2.profileID, theme.profileID}));
}

void TstScenePanel::picturesAndSaveButton_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<bool>("pictured");

    QTest::newRow("first family") << "Vantor[L714]" << true;
    QTest::newRow("saving model") << "Vantor[L716]" << true;
    QTest::newRow("information screen") << "Quorel_JX42" << true;
    QTest::newRow("knob model") << "Velk-RV50" << true;
    // A blank at the end of the key is tolerated, while a different letter case, in the row below,
    // is not.
    QTest::newRow("trailing blank") << "Velk-RV50 " << true;
    QTest::newRow("other letter case") << "velk-rv50" << false;
    QTest::newRow("no picture for R-461") << "R-461" << false;
    QTest::newRow("no picture for QM-6184") << "QM-6184" << false;
    QTest::newRow("nine keys") << "KV719_UVQ" << true;
    QTest::newRow("screensaver model") << "WQ35H6" << true;
}

void TstScenePanel::picturesAndSaveButton()
{
    QFETCH(QString, modelKey);
    QFETCH(bool, pictured);

    m_host.makePanel();
    m_host.panel->updateEquipmentModelImage(modelKey);
    const QPixmap shown = m_host.panel->devicePicture()->pixmap();
    // A model without a picture must clear the label, or the picture of the model before it would
    // remain.
    QCOMPARE(shown.isNull(), !pictured);
    if (pictured) {
        // The model's own layout, drawn at the panel's size without being stretched.
        const QImage drawn = ModelPicture::draw(*ModelCatalogue::instance().model(modelKey), shown.size());
        // Images of different pixel formats compare as unequal, and a pixmap may hold another
        // format than the drawn image, so the format is matched first.
        QCOMPARE(shown.toImage().convertToFormat(drawn.format()), drawn);
        QVERIFY(!m_host.panel->devicePicture()->hasScaledContents());
    }
    // isHidden() reports whether the button itself was hidden. isVisible() would be of no use,
    // since the panel is not on screen in this test.
    QCOMPARE(m_host.panel->saveButton()->isHidden(), modelKey != QLatin1String("Vantor[L716]"));

    // The save button comes back with the saving model after another one was shown.
    m_host.panel->updateEquipmentModelImage(QStringLiteral("Vantor[L716]"));
    QVERIFY(!m_host.panel->saveButton()->isHidden());
}

void TstScenePanel::chosenDeviceIsAnnounced()
{
    m_host.makePanel();
    QSignalSpy changed(m_host.panel.get(), &VTDeviceProfileManageWidget::sigUsbDeviceChanged);
    const QStringList devices = VTCoreConfiguration::getDisplayDeviceList();
    // The chooser works with display names, so the model key is translated before its position is
    // looked up.
    const int index = int(devices.indexOf(VTCoreConfiguration::getDeviceInfoName(QStringLiteral("Vantor[L716]"))));
    QVERIFY(index >= 0);

    // size() is the first index past the end, so this and -1 test the limits on both sides.
    m_host.panel->onDeviceChanged(int(devices.size()));
    m_host.panel->onDeviceChanged(-1);
    QCOMPARE(changed.count(), 0);
    m_host.panel->onDeviceChanged(index);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), devices.at(index));
    // The save button follows the picked device straight away, without waiting for an answer from
    // the main window.
    QVERIFY(!m_host.panel->saveButton()->isHidden());

    // Picking in the chooser changes nothing of its own: the main window answers with setCurrentDisplayDevice. The
    // device the chooser already shows is announced no second time.
    const QString current = VTCoreConfiguration::getDeviceInfoName(kModel);
    // The chooser still shows the old device after the pick, which is why the next call, with that
    // same device, counts as no change.
    QCOMPARE(m_host.panel->deviceChooser()->getDefaultItem(), current);
    m_host.panel->setCurrentDisplayDevice(current);
    QCOMPARE(changed.count(), 1);
    m_host.panel->setCurrentDisplayDevice(devices.at(index));
    QCOMPARE(changed.count(), 2);
    // The second signal comes from setCurrentDisplayDevice itself, which now also moves the
    // chooser.
    QCOMPARE(m_host.panel->deviceChooser()->getDefaultItem(), devices.at(index));

    // A device the chooser does not list yet is stored and added.
    const QString hidden = VTCoreConfiguration::getDeviceInfoName(QStringLiteral("Vantor[L717]"));
    QVERIFY(!hidden.isEmpty());
    // Confirms the starting point: if the device were listed already, the checks below would prove
    // nothing.
    QVERIFY(!VTCoreConfiguration::getDisplayDeviceList().contains(hidden));
    m_host.panel->setCurrentDisplayDevice(hidden);
    QCOMPARE(changed.count(), 3);
    // The device has to turn up in the stored list as well as in the chooser, so that it is still
    // offered later.
    QVERIFY(VTCoreConfiguration::getDisplayDeviceList().contains(hidden));
    QVERIFY(m_host.panel->deviceChooser()->getItems().contains(hidden));
    QCOMPARE(m_host.panel->deviceChooser()->getDefaultItem(), hidden);
}

void TstScenePanel::addRenameDeleteReorderSurviveARestart()
{
    const ProfileInformation first = SceneHost::createScene(kModel);
    Utilities::saveDeviceConfig(kModel, first.profileID, first.folderPath);
    m_host.makePanel();

    QSignalSpy created(m_host.panel.get(), &VTDeviceProfileManageWidget::sigCreateProfile);
    QPushButton* create = m_host.panel->findChild<QPushButton*>(QStringLiteral("createProfileButton"));
    // Each press sends a request that the host answers with a new scene, which makes four rows out
    // of one.
    create->click();
    create->click();
    create->click();
    QCOMPARE(created.count(), 3);
    QCOMPARE(m_host.panel->sceneButtons().size(), 4);
    // A snapshot in the order first, n1, n2, n3. It stays as it is while the panel changes, so
    // later checks can refer to entries by their old index.
    const QList<ProfileInformation> entries = m_host.panel->getProfileInformationList();

    m_host.rename(entries.at(1), QStringLiteral("Streaming"));
    // Removing the checked (newest) scene is confirmed and carried out at once by the host.
    m_host.panel->findChild<QPushButton*>(QStringLiteral("removeProfileButton"))->click();
    QCOMPARE(m_host.panel->sceneButtons().size(), 3);
    m_host.panel->onAdjustProfileDisplaySequence(2, 0);
    const QStringList names = m_host.shownNames();
    const QStringList ids = m_host.shownIds();
    QCOMPARE(names, QStringList({entries.at(2).name, entries.at(0).name, QStringLiteral("Streaming")}));
    // Removal deletes the scene's folder as well; otherwise the reload below would find it again.
    QVERIFY(!QFileInfo::exists(entries.at(3).folderPath));

    // A new run: a new store loads the scenes from disk, a new panel lists them in the stored order.
    m_host.panel.reset();
    VTProfileManager::release();
    SceneHost::loadStoredScenes();
    m_host.makePanel();
    // Ids prove the order, names prove that the rename was written to disk and not just shown.
    QCOMPARE(m_host.shownIds(), ids);
    QCOMPARE(m_host.shownNames(), names);
}

void TstScenePanel::longListBuildsButtonsAsTheyComeIntoView()
{
    // Listed in the store as start-up lists them; the panel needs no folder behind an entry.
    constexpr int kScenes = 300;
    VTProfileManager* store = VTProfileManager::instance();
    QStringList ids;
    for (int i = 0; i < kScenes; ++i) {
        // Padded to three digits, S000 to S299, so that sorting by text and by number gives the
        // same order.
        const QString id = QStringLiteral("S%1.vtProfile").arg(i, 3, 10, QLatin1Char('0'));
        store->insertManifestProfileName(ProfileInformation(
            id, QStringLiteral("/scenes/") + id, kModel, QStringLiteral("Scene %1").arg(i), QString()));
        ids.append(id);
    }
    // Far below what the view shows at first, so the current scene starts without a button.
    const int current = 250;
    Utilities::saveDeviceConfig(kModel, ids.at(current), QStringLiteral("/scenes/") + ids.at(current));
    m_host.makePanel();
    m_host.panel->resize(200, 700);
    m_host.panel->show();
    // What is in view is known only once the window is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.panel.get()));

    // Every scene is listed and ordered, but only what the view shows has a button; the current row has none yet.
    QCOMPARE(m_host.shownIds(), ids);
    QCOMPARE(storedOrder(kModel), ids);
    const qsizetype built = m_host.panel->sceneButtons().size();
    // A loose upper limit, since the exact number depends on the layout; it only has to be clearly
    // below 300.
    QVERIFY2(built > 0 && built < 100, qPrintable(QString::number(built)));
    // Null here does not mean that no scene is current, only that its row has no button yet. Code
    // that needs the current scene must not rely on the button.
    QVERIFY(!m_host.panel->currentButton());
    for (VTRadioButton* button : m_host.panel->sceneButtons())
        QVERIFY(!button->isChecked());

    // Switching works on every row, built or not: the next scene after the current one.
    QSignalSpy selected(m_host.panel.get(), &VTDeviceProfileManageWidget::sigSelectProfile);
    m_host.panel->onSwitchToNextProfile(kModel);
    QCOMPARE(selected.count(), 1);
    // From row 250 to 251, neither of which has a button, so the panel has to go by its entries.
    QCOMPARE(selected.at(0).at(0).value<ProfileInformation>().profileID, ids.at(current + 1));

    // Scrolled to the end, the rows below get their buttons, in order, and the checked one shows its check.
    auto* scroll = m_host.panel->findChild<QScrollArea*>();
    QVERIFY(scroll);
    // 300 less 20 rows, times 36, is 10080: the scroll range must cover rows without buttons too,
    // or the end of the list could not be reached.
    QVERIFY(scroll->verticalScrollBar()->maximum() >= (kScenes - 20) * 36);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Jumping to the end fills in the rows passed over as well, so that position i among the
    // buttons is again row i. The building may take some turns of the event loop, hence the
    // polling.
    QTRY_COMPARE(m_host.panel->sceneButtons().size(), qsizetype(kScenes));
    QCOMPARE(m_host.panel->sceneButtons().at(current + 1)->text(), QStringLiteral("Scene %1").arg(current + 1));
    QCOMPARE(m_host.panel->currentButton(), m_host.panel->sceneButtons().at(current + 1));
    QVERIFY(m_host.panel->currentButton()->isChecked());
    // Late buttons must take their check from the current scene, and exactly one may carry it.
    QCOMPARE(std::count_if(m_host.panel->sceneButtons().cbegin(), m_host.panel->sceneButtons().cend(),
                 [](VTRadioButton* button) { return button->isChecked(); }),
        1);

    // A click on a button built late selects its scene; moving a row that had no button moves it too.
    m_host.panel->sceneButtons().at(kScenes - 1)->click();
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).value<ProfileInformation>().profileID, ids.at(kScenes - 1));
    // The clicked scene moves from the last row to the top and takes its button, text and check
    // mark along.
    m_host.panel->onAdjustProfileDisplaySequence(kScenes - 1, 0);
    QCOMPARE(m_host.shownIds().first(), ids.at(kScenes - 1));
    QCOMPARE(m_host.panel->sceneButtons().first()->text(), QStringLiteral("Scene %1").arg(kScenes - 1));
    QVERIFY(m_host.panel->sceneButtons().first()->isChecked());
}

// The included moc output provides the meta-object for the class declared in this .cpp file,
// through which Qt Test finds the slots to run.
QTEST_MAIN(TstScenePanel)
#include "tst_scenepanel.moc"
