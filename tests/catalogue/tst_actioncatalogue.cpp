/*
 * Exercises VTActionTreeWidget through its calls and through mouse events sent to its viewport,
 * then reads the outcome from item roles, hidden flags and painted pixels. Each test, and each row
 * of a data table, gets a new tree from init, and cleanup destroys it and drops the edition
 * override. The filter tests keep one order: add plugin rows, choose a setup mode, set the
 * controller, search or cancel, and only then look at the row. The drag tests install a drag
 * runner that captures or deletes the record in place of a real drag.
 */
#include "actions/vtactiondragrecord.h"
#include "catalogue/vtactiontreewidget.h"
#include "cataloguefixture.h"
#include "editions/vtcoreconfiguration.h"
#include "plugins/plugincategories.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vt::test;

namespace {

// Stored as the current device before each tree is built, and also used as a model key in the
// availability table.
const QString kModel = QStringLiteral("Vantor[L714V2]");
// The search for "ighting" in categoryNameSearchKeepsTheRows depends on this text, and so do the
// names of the actions put under it, which must not contain that fragment.
const QString kUserCategory = QStringLiteral("Lighting");
// The plugin folder whose category name stands for the toolbox in the availability test.
const QString kToolboxFolder = QStringLiteral("com.corvel.vantor.system.website.vtPlugin");

// Holds what the drag runner received last, so that the checks can run after the mouse events are
// over.
struct Drag
{
    // Owns the record handed to the runner. The next drag replaces it, so pointers into an earlier
    // record must not be kept.
    std::unique_ptr<QMimeData> record;
    QPixmap picture;
    QPoint hotSpot;
    // Counts runner calls. It tells a drag that did not start from one that delivered the same
    // data again.
    int count = 0;
};

} // namespace

// Qt Test runs initTestCase once, then init, the test function and cleanup for each test and for
// each row of its _data table. Rows added by one case are therefore gone before the next, and
// every case has to add the plugins it needs.
class TstActionCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void builtInCategoriesAndRowData();
    void brightnessIsNotInOneEdition();
    void rowsArePaintedInTheEditionsColours_data();
    void rowsArePaintedInTheEditionsColours();
    void builtInRowsSkippedOrHidden();
    void availability_data();
    void availability();
    void filtering_data();
    void filtering();
    void categoryNameSearchKeepsTheRows();
    void searchExpandsCategoriesAndShowsTheBanner();
    void dragRecordOfBuiltInAndInstalledActions();
    void dragArmRules();

private:
    // Rows as for a plugin installed in the user plugins folder (its folder is written, as the category name is read
    // from there), which no store record limits to some models.
    void addUserPlugin(const QString& category, const QJsonArray& actions, const QString& folderName);

    // Null outside a running test. It is built before a test body can set an edition override, so
    // the edition tests create a second tree of their own.
    std::unique_ptr<VTActionTreeWidget> m_tree;
};

void TstActionCatalogue::initTestCase()
{
    prepareTestEnvironment();
    // Most tests look up built-in rows by UUID or by category index. A failure in initTestCase
    // keeps Qt Test from running the test functions, which gives one clear message in place of
    // many missing rows.
    QVERIFY2(QFileInfo(VTActionTreeWidget::privatePluginsFolder()).isDir(), "the built-in plugin folders are missing");
}

void TstActionCatalogue::init()
{
    // The device has to be stored before the tree is constructed, so that each tree starts with
    // the same model whatever an earlier test did.
    Utilities::saveCurrentDevice(kModel);
    m_tree = std::make_unique<VTActionTreeWidget>();
}

void TstActionCatalogue::cleanup()
{
    m_tree.reset();
    // The override is set through a static function and does not belong to the tree, so destroying
    // the tree would not undo it for the next test.
    VTCoreConfiguration::setEditionFolderOverride(QString());
}

// The same manifest goes to disk and to the tree, which keeps the two in step. A failed QVERIFY
// leaves only this helper: the test is marked as failed, but its caller carries on without the
// rows.
void TstActionCatalogue::addUserPlugin(const QString& category, const QJsonArray& actions, const QString& folderName)
{
    const QJsonObject manifest {{"Name", folderName}, {"Category", category}, {"Actions", actions}};
    QVERIFY(writePluginFolder(Utilities::getVantorPluginsPath(), folderName, manifest));
    m_tree->loadThirdPartyPluginActions(manifest, Utilities::getVantorPluginsPath(), folderName);
}

void TstActionCatalogue::builtInCategoriesAndRowData()
{
    // The comparison covers order as well as content, since other tests address categories by
    // index. The first name comes from the configuration because it depends on the edition; the
    // others are fixed texts.
    QCOMPARE(categoryNames(*m_tree),
        QStringList({VTCoreConfiguration::getCategory(), QStringLiteral("工具箱"), QStringLiteral("音频播放器"),
            QStringLiteral("Touchbar"), QStringLiteral("操作流"), QStringLiteral("OBS Studio"), QStringLiteral("网络"),
            QStringLiteral("纯文本")}));
    // rowUuids includes hidden rows, so this checks what was loaded and in which order, not what
    // the current model is offered.
    QCOMPARE(rowUuids(m_tree->topLevelItem(0)),
        QStringList({"com.corvel.vantor.profile.openchild", "com.corvel.vantor.profile.rotate",
            "com.corvel.vantor.page.previous", "com.corvel.vantor.page.next", "com.corvel.vantor.page.goto",
            "com.corvel.vantor.page.change", "com.corvel.vantor.page.indicator",
            "com.corvel.vantor.device.brightness"}));

    // Index 5 is OBS Studio in the list compared above, counting the edition's own category as 0.
    // If that list changes, this index and the icon path below must follow.
    const QTreeWidgetItem* category = m_tree->topLevelItem(5);
    QCOMPARE(category->data(0, VTActionTreeWidget::IsCategoryRole).toBool(), true);
    QCOMPARE(category->data(0, VTActionTreeWidget::IconPathRole).toString(),
        QStringLiteral(":/images/CategoryIcon/obsstudio.png"));
    QCOMPARE(category->data(0, VTActionTreeWidget::ExpandedRole).toBool(), false);
    QCOMPARE(category->data(0, Qt::SizeHintRole).toSize(), QSize(260, 50));

    const QString folder = QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin");
    const QString plugins = VTActionTreeWidget::privatePluginsFolder();
    const QTreeWidgetItem* action = actionRow(*m_tree, QStringLiteral("com.corvel.vantor.obsstudio.record"));
    QVERIFY(action);
    // The expected values are read again from the plugin's own folder, so most edits to that
    // manifest need no change here. The exceptions are the display name "Record" and its place as
    // the first action.
    const QJsonObject manifest = Utilities::getManifestJsonData(plugins + QLatin1Char('/') + folder);
    QCOMPARE(action->data(0, VTActionTreeWidget::IsCategoryRole).toBool(), false);
    QCOMPARE(action->data(0, VTActionTreeWidget::DisplayNameRole).toString(), QStringLiteral("Record"));
    // The role must hold the complete action entry, not just the fields the catalogue displays,
    // because the drag record passes it on.
    QCOMPARE(action->data(0, VTActionTreeWidget::ActionDataRole).toJsonObject(),
        manifest.value("Actions").toArray().at(0).toObject());
    QCOMPARE(action->data(0, VTActionTreeWidget::PluginManifestRole).toJsonObject(), manifest);
    QCOMPARE(action->data(0, VTActionTreeWidget::PluginDirPathRole).toString(), plugins);
    QCOMPARE(action->data(0, VTActionTreeWidget::PluginNameRole).toString(), folder);
    // The icon path is stored with the platform's separators while the plugin folder path is not,
    // so only this expectation goes through toNativeSeparators. On Windows "folder/icon.png"
    // becomes "folder\icon.png".
    QCOMPARE(action->data(0, VTActionTreeWidget::IconPathRole).toString(),
        QDir::toNativeSeparators(plugins + QLatin1Char('/') + folder + QLatin1Char('/')
            + manifest.value("Actions").toArray().at(0).toObject().value("Icon").toString()));
    // Action rows are 40 pixels high and category rows 50. The painting test relies on the same
    // role for the height it paints.
    QCOMPARE(action->data(0, Qt::SizeHintRole).toSize(), QSize(260, 40));
    QVERIFY(!action->data(0, Qt::ToolTipRole).toString().isEmpty());
}

void TstActionCatalogue::brightnessIsNotInOneEdition()
{
    // The override comes before the local tree, because the built-in rows are chosen while a tree
    // is being constructed.
    VTCoreConfiguration::setEditionFolderOverride(QStringLiteral("VOSKAR_DECK"));
    VTActionTreeWidget tree;
    QVERIFY(!rowUuids(tree.topLevelItem(0)).contains(QStringLiteral("com.corvel.vantor.device.brightness")));
    // Shows that the category was filled, so the missing brightness row is not just the result of
    // an empty list.
    QVERIFY(rowUuids(tree.topLevelItem(0)).contains(QStringLiteral("com.corvel.vantor.page.next")));
    // m_tree was built in init before the override, so it serves as the comparison: there the
    // brightness row exists.
    QVERIFY(rowUuids(m_tree->topLevelItem(0)).contains(QStringLiteral("com.corvel.vantor.device.brightness")));
}

void TstActionCatalogue::rowsArePaintedInTheEditionsColours_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QColor>("categoryColour");
    QTest::addColumn<QColor>("rowColour");

    // The first two editions share the action row colour and differ only in the category colour,
    // by a few steps per channel. Zephlume differs in both, so it is the row that shows the action
    // colour following the edition.
    QTest::newRow("default") << "Corvel" << QColor(45, 45, 45) << QColor(35, 35, 35);
    QTest::newRow("VOSKAR_DECK") << "VOSKAR_DECK" << QColor(50, 51, 56) << QColor(35, 35, 35);
    QTest::newRow("Zephlume") << "Zephlume" << QColor(44, 3, 50) << QColor(112, 41, 121);
}

void TstActionCatalogue::rowsArePaintedInTheEditionsColours()
{
    QFETCH(QString, edition);
    QFETCH(QColor, categoryColour);
    QFETCH(QColor, rowColour);

    VTCoreConfiguration::setEditionFolderOverride(edition);
    // A second tree is needed, as m_tree already existed when the override was set.
    VTActionTreeWidget tree;
    QTreeWidgetItem* category = tree.topLevelItem(1);
    QTreeWidgetItem* action = category->child(0);
    // An icon that does not load is painted as the custom-plugin icon.
    action->setData(0, VTActionTreeWidget::IconPathRole, QStringLiteral("/nowhere/icon.png"));

    // Paints one row through the tree's delegate into an image, so the tree need not be shown. The
    // black fill equals none of the expected colours, so a delegate that paints nothing fails. The
    // height comes from the row's size hint, 50 or 40, and both fit the 50-pixel image.
    const auto paint = [&tree](QTreeWidgetItem* row) {
        QImage image(260, 50, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 260, row->data(0, Qt::SizeHintRole).toSize().height());
        tree.itemDelegate()->paint(&painter, option, tree.indexFromItem(row));
        return image;
    };
    const QImage categoryImage = paint(category);
    // At x = 200 and close to the top edge the sample lies on the row's ground, far right of the
    // icon.
    QCOMPARE(categoryImage.pixelColor(200, 10), categoryColour);
    const QImage actionImage = paint(action);
    QCOMPARE(actionImage.pixelColor(200, 5), rowColour);
    // The action icon sits in the 20-pixel square at (33, 11); compared on its ground, away from the glyph's edges.
    const QImage fallback = QPixmap(QStringLiteral(":/images/CategoryIcon/customplugin.png"))
                                .scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .toImage();
    // Pixel (6, 6) of the icon lands at (39, 17) in the row image. Comparing rgb() leaves the
    // alpha channel out of it.
    QCOMPARE(actionImage.pixelColor(33 + 6, 11 + 6).rgb(), fallback.pixelColor(6, 6).rgb());
}

void TstActionCatalogue::builtInRowsSkippedOrHidden()
{
    // Six entries of which three should become rows: mail, music and homepage are skipped, while
    // the calculator, the entry without UUID and the invisible hotkey are added in that order.
    const QJsonObject manifest {{"PrivateAPI", true},
        {"Actions",
            QJsonArray {actionEntry("com.corvel.vantor.quicktool.mail", "Mail"),
                actionEntry("com.corvel.vantor.quicktool.music", "Music"),
                actionEntry("com.corvel.vantor.quicktool.homepage", "Home"),
                actionEntry("com.corvel.vantor.quicktool.calculator", "Calculator"), QJsonObject {{"Name", "No UUID"}},
                actionEntry("com.corvel.vantor.super.hotkey", "Hidden", {{"VisibleInActionsList", false}})}}};
    // Both manifests hold the same actions and differ in PrivateAPI, so a different outcome can
    // only come from that flag.
    QHash<QString, QJsonObject> manifests {{QStringLiteral("test.vtPlugin"), manifest},
        {QStringLiteral("public.vtPlugin"), QJsonObject {{"Actions", manifest.value("Actions")}}}};
    QTreeWidgetItem* category = m_tree->topLevelItem(1);
    const int before = category->childCount();

    // Neither a manifest without PrivateAPI nor a folder name absent from the hash may add rows.
    // These calls come first so that the unchanged count can be compared with the starting value.
    m_tree->loadPrivatePluginActions(
        category, manifests, VTActionTreeWidget::privatePluginsFolder(), QStringLiteral("public.vtPlugin"));
    m_tree->loadPrivatePluginActions(
        category, manifests, VTActionTreeWidget::privatePluginsFolder(), QStringLiteral("missing.vtPlugin"));
    QCOMPARE(category->childCount(), before);

    m_tree->loadPrivatePluginActions(
        category, manifests, VTActionTreeWidget::privatePluginsFolder(), QStringLiteral("test.vtPlugin"));
    // New rows are appended after the existing ones. With 10 rows before, the calculator would be
    // child 10, the entry without UUID child 11 and the hidden one child 12.
    QCOMPARE(category->childCount(), before + 3);
    QTreeWidgetItem* calculator = category->child(before);
    QTreeWidgetItem* noUuid = category->child(before + 1);
    QTreeWidgetItem* hidden = category->child(before + 2);
    QCOMPARE(calculator->data(0, VTActionTreeWidget::DisplayNameRole).toString(), QStringLiteral("Calculator"));
    // With no UUID there is nothing to look up a model list by, so the role stays unset and reads
    // as an invalid QVariant, which differs from an empty list.
    QVERIFY(!noUuid->data(0, VTActionTreeWidget::ModelKeysRole).isValid());
    QVERIFY(hidden->isHidden());

    // Neither the row without UUID nor the hidden one is ever offered; a search does not bring them back.
    m_tree->setCurrentController(QStringLiteral("Keypad"));
    m_tree->onSearchContentChanged(QStringLiteral("No UUID"));
    QVERIFY(noUuid->isHidden());
    m_tree->onSearchContentChanged(QStringLiteral("Hidden"));
    QVERIFY(hidden->isHidden());
}

// Each row asks whether the model list of one built-in UUID contains one model key. The category
// column matters only as toolbox or not toolbox; availability turns it into a display name.
void TstActionCatalogue::availability_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<bool>("offered");

    const QString toolbox = QStringLiteral("toolbox");
    const QString other = QStringLiteral("other");
    QTest::newRow("volume knob on RV70") << "com.corvel.vantor.system.volume" << other << "Velk-RV70" << true;
    QTest::newRow("volume knob not on RV50") << "com.corvel.vantor.system.volume" << other << "Velk-RV50" << false;
    // The four microphone rows form a cross: in the toolbox the action is offered on Velk-RV70 and
    // not on Vantor[L719], elsewhere exactly the other way round. A lookup that ignored the
    // category would fail two of them.
    QTest::newRow("microphone in toolbox on RV70")
        << "com.corvel.vantor.quickcontrol.microphone" << toolbox << "Velk-RV70" << true;
    QTest::newRow("microphone in toolbox not on L719")
        << "com.corvel.vantor.quickcontrol.microphone" << toolbox << "Vantor[L719]" << false;
    QTest::newRow("microphone elsewhere not on RV70")
        << "com.corvel.vantor.quickcontrol.microphone" << other << "Velk-RV70" << false;
    QTest::newRow("microphone elsewhere on L719")
        << "com.corvel.vantor.quickcontrol.microphone" << other << "Vantor[L719]" << true;
    QTest::newRow("RB72 no soundboard") << "com.corvel.vantor.soundboard.playaudio" << other << "RB72" << false;
    QTest::newRow("RB72 no OBS") << "com.corvel.vantor.obsstudio.record" << other << "RB72" << false;
    QTest::newRow("RB72 no vMix") << "com.corvel.vantor.vmix.shortcut" << other << "RB72" << false;
    QTest::newRow("RB72 no YouTube") << "com.corvel.vantor.youtube.viewers" << other << "RB72" << false;
    QTest::newRow("RB72 multi-action") << "com.corvel.vantor.multiactions.routine" << other << "RB72" << true;
    QTest::newRow("ZT5 no quick control") << "com.corvel.vantor.quickcontrol.sleep" << other << "ZT5" << false;
    QTest::newRow("WQ35H6 quick control") << "com.corvel.vantor.quickcontrol.sleep" << other << "WQ35H6" << true;
    QTest::newRow("L717 plain text") << "com.corvel.vantor.plain.text" << other << "Vantor[L717]" << true;
    QTest::newRow("OPTERAX plain text") << "com.corvel.vantor.plain.text" << other << "OPTERAX_HOME" << true;
    QTest::newRow("L717 no hotkey") << "com.corvel.vantor.system.hotkey" << other << "Vantor[L717]" << false;
    // Keys are compared as whole strings, so kModel does not count as the L717 or OPTERAX_HOME
    // keys used above.
    QTest::newRow("plain text only on its family") << "com.corvel.vantor.plain.text" << other << kModel << false;
    // This UUID is known, so the lookup returns true, yet its list lacks the model. The unlisted
    // UUID at the end is the other case, where the lookup itself returns false.
    QTest::newRow("system super hotkey nowhere")
        << "com.corvel.vantor.system.super.hotkey" << other << "Vantor[L714]" << false;
    QTest::newRow("super hotkey everywhere") << "com.corvel.vantor.super.hotkey" << other << "Vantor[L714]" << true;
    QTest::newRow("browser on family 2") << "com.corvel.vantor.hotkey.browser.collect" << other << "KV719_UVQ" << true;
    QTest::newRow("browser not on L714") << "com.corvel.vantor.hotkey.browser.collect" << other << "Vantor[L714]"
                                         << false;
    QTest::newRow("touch bar not on RV50") << "com.corvel.vantor.touchbar.siri" << other << "Velk-RV50" << false;
    // A trailing blank is part of the key. The touch bar action must be absent under both
    // spellings, while the hotkey and brightness rows expect the spelling with the blank to be
    // listed.
    QTest::newRow("touch bar not on RV50 with blank")
        << "com.corvel.vantor.touchbar.siri" << other << "Velk-RV50 " << false;
    QTest::newRow("touch bar on RV20") << "com.corvel.vantor.touchbar.siri" << other << "Velk-RV20" << true;
    QTest::newRow("hotkey on RV50 with blank") << "com.corvel.vantor.system.hotkey" << other << "Velk-RV50 " << true;
    // The lookup keeps letter case: "velk-rv50" is a different key from "Velk-RV50".
    QTest::newRow("hotkey not on other case") << "com.corvel.vantor.system.hotkey" << other << "velk-rv50" << false;
    QTest::newRow("knob group on knob models")
        << "com.corvel.vantor.system.KnobOperatingGroup" << other << "PRUVANT" << true;
    QTest::newRow("knob group not on L714")
        << "com.corvel.vantor.system.KnobOperatingGroup" << other << "Vantor[L714]" << false;
    QTest::newRow("UDP on L716") << "com.corvel.vantor.network.udp" << other << "Vantor[L716]" << true;
    QTest::newRow("UDP not on L714") << "com.corvel.vantor.network.udp" << other << "Vantor[L714]" << false;
    QTest::newRow("brightness on RV50 with blank")
        << "com.corvel.vantor.device.brightness" << other << "Velk-RV50 " << true;
    QTest::newRow("brightness not on L714")
        << "com.corvel.vantor.device.brightness" << other << "Vantor[L714]" << false;
    QTest::newRow("OBS not on L046D") << "com.corvel.vantor.obsstudio.record" << other << "Vantor[L046D]" << false;
    QTest::newRow("OBS on WQ35H6") << "com.corvel.vantor.obsstudio.record" << other << "WQ35H6" << true;
    QTest::newRow("vMix not on VQR-ONE") << "com.corvel.vantor.vmix.shortcut" << other << "VQR-ONE" << false;
    QTest::newRow("YouTube not on TRV60") << "com.corvel.vantor.youtube.viewers" << other << "TRV60" << false;
    QTest::newRow("YouTube on L714") << "com.corvel.vantor.youtube.chatmessage" << other << "Vantor[L714]" << true;
    QTest::newRow("unlisted UUID") << "com.example.unlisted" << other << "Vantor[L714]" << false;
}

void TstActionCatalogue::availability()
{
    QFETCH(QString, uuid);
    QFETCH(QString, category);
    QFETCH(QString, modelKey);
    QFETCH(bool, offered);

    // This item belongs to no tree and carries only a display name, so the choice between toolbox
    // and other lists can depend on nothing but that name.
    QTreeWidgetItem row;
    row.setData(0, VTActionTreeWidget::DisplayNameRole,
        category == QLatin1String("toolbox")
            ? PluginCategories::getPluginCategory(kToolboxFolder, VTActionTreeWidget::privatePluginsFolder(),
                VTCoreConfiguration::getCategory(), VTCoreConfiguration::getSoftwareUUID())
            : QStringLiteral("Quick Control"));
    QStringList modelKeys;
    const bool listed = m_tree->privateActionModelKeys(uuid, &row, &modelKeys);
    // Being listed and being offered are separate answers. For the volume action on Velk-RV50 the
    // call returns true, but the list does not contain the key.
    QCOMPARE(listed, uuid != QLatin1String("com.example.unlisted"));
    QCOMPARE(modelKeys.contains(modelKey), offered);

    // Where the catalogue has a row for the action, the filter follows the same list.
    QTreeWidgetItem* action = actionRow(*m_tree, uuid);
    // actionRow searches all categories, so the row it finds need not be in the toolbox, and
    // toolbox cases end with the list check. So do UUIDs without a row and the system super
    // hotkey.
    if (!action || category == QLatin1String("toolbox")
        || uuid == QLatin1String("com.corvel.vantor.system.super.hotkey"))
        return;
    const QJsonArray controllers
        = action->data(0, VTActionTreeWidget::ActionDataRole).toJsonObject().value("Controllers").toArray();
    // The tab has to be one the action belongs to, or the controller rule would hide the row
    // whatever the model. An action with Controllers ["Knob"] is checked in the Knob tab, one
    // without the key in the Keypad tab.
    m_tree->setCurrentController(controllers.isEmpty() ? QStringLiteral("Keypad") : controllers.at(0).toString());
    m_tree->updatePluginsDisplay(modelKey);
    // isShown also looks at the category, so an offered action fails here if its category stayed
    // hidden.
    QCOMPARE(isShown(action), offered);
}

// Mode "normal" calls no setup function, "multi" the multi-action setup and "knob" the knob-group
// setup. An empty search text means that the search is cancelled. Each row then names one action
// and whether it should be shown.
void TstActionCatalogue::filtering_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("shown");

    const QString keypad = QStringLiteral("Keypad");
    const QString knob = QStringLiteral("Knob");
    // An action without a Controllers field counts as a Keypad action, so it shows in that tab and
    // not in the Knob tab.
    QTest::newRow("no controllers in keypad tab") << "normal" << keypad << ""
                                                  << "test.plain" << true;
    QTest::newRow("no controllers not in knob tab") << "normal" << knob << ""
                                                    << "test.plain" << false;
    QTest::newRow("both controllers in keypad tab") << "normal" << keypad << ""
                                                    << "test.both" << true;
    QTest::newRow("both controllers in knob tab") << "normal" << knob << ""
                                                  << "test.both" << true;
    QTest::newRow("knob only not in keypad tab") << "normal" << keypad << ""
                                                 << "test.knob" << false;
    // Plugins may write "Encoder" for a dial; the filter has to treat it as "Knob".
    QTest::newRow("dial (Encoder) in knob tab") << "normal" << knob << ""
                                                << "test.dial" << true;
    QTest::newRow("dial (Encoder) not in keypad tab") << "normal" << keypad << ""
                                                      << "test.dial" << false;
    QTest::newRow("information tab") << "normal"
                                     << "Information"
                                     << ""
                                     << "test.both" << false;
    QTest::newRow("search matches inside the name") << "normal" << keypad << "lain Act"
                                                    << "test.plain" << true;
    QTest::newRow("search is case-sensitive") << "normal" << keypad << "plain"
                                              << "test.plain" << false;
    // The name matches, but the action has no Controllers field and so stays out of the Knob tab.
    // A search narrows the tab's rows and does not widen them.
    QTest::newRow("search keeps the controller rule") << "normal" << knob << "Plain"
                                                      << "test.plain" << false;
    QTest::newRow("never visible, even by search") << "normal" << keypad << "Invisible"
                                                   << "test.invisible" << false;
    // The same action is expected hidden here and shown in the next row, with only the mode
    // changed, so the pair isolates OnlySupportedInMultiActions.
    QTest::newRow("only in multi-actions, normal") << "normal" << keypad << ""
                                                   << "test.only" << false;
    QTest::newRow("only in multi-actions, multi-action setup") << "multi" << keypad << ""
                                                               << "test.only" << true;
    QTest::newRow("only in multi-actions, knob-group setup custom") << "knob" << keypad << ""
                                                                    << "test.customonly" << true;
    QTest::newRow("unsupported, multi-action setup") << "multi" << keypad << ""
                                                     << "test.unsupported" << false;
    QTest::newRow("knob-group setup keeps the hotkey") << "knob" << keypad << ""
                                                       << "com.corvel.vantor.system.hotkey" << true;
    // Compared with the row above, this shows that the hotkey exception depends on the exact UUID
    // and does not extend to others that contain "hotkey".
    QTest::newRow("knob-group setup drops other built-ins") << "knob" << keypad << ""
                                                            << "com.corvel.vantor.hotkey" << false;
    QTest::newRow("knob-group setup drops categorised plugins") << "knob" << keypad << ""
                                                                << "test.plain" << false;
    QTest::newRow("knob-group setup keeps custom actions") << "knob" << keypad << ""
                                                           << "test.custom" << true;
    // Differs from the categorised plugin case above only in the search text. The knob-group
    // restriction applies to the plain listing, while a search can bring the categorised action
    // back.
    QTest::newRow("knob-group setup search applies rule 1") << "knob" << keypad << "Plain"
                                                            << "test.plain" << true;
    QTest::newRow("multi-action setup drops the hotkey switch") << "multi" << keypad << ""
                                                                << "com.corvel.vantor.system.hotkeySwitch" << false;
    // "test.knobgroup" is not a real UUID. The filtering function swaps it for the knob group's
    // and looks in the custom category, because the built-in row has the same UUID.
    QTest::newRow("multi-action setup drops the knob group in custom") << "multi" << knob << ""
                                                                       << "test.knobgroup" << false;
    QTest::newRow("page change hidden in multi-action setup") << "multi" << knob << ""
                                                              << "com.corvel.vantor.page.change" << false;
    QTest::newRow("page change shown in normal mode") << "normal" << knob << ""
                                                      << "com.corvel.vantor.page.change" << true;
    QTest::newRow("unsupported found by search in setup only if supported") << "multi" << knob << "Change Page"
                                                                            << "com.corvel.vantor.page.change" << false;
    // With "Supported" as the text the entry "Supported Page" matches. "Unsupported" does not,
    // because its s is lower case and the search keeps case.
    QTest::newRow("supported found by search in multi-action setup") << "multi" << keypad << "Supported"
                                                                     << "test.pagelike" << true;
    QTest::newRow("supported hidden in its category in knob setup") << "knob" << keypad << ""
                                                                    << "test.pagelike" << false;
}

void TstActionCatalogue::filtering()
{
    QFETCH(QString, mode);
    QFETCH(QString, controller);
    QFETCH(QString, search);
    QFETCH(QString, uuid);
    QFETCH(bool, shown);

    // These names and flags are what the table's search texts and expectations refer to. "Both"
    // lists two controllers, "Dial" uses Encoder, and entries without Controllers exercise the
    // Keypad default.
    addUserPlugin(kUserCategory,
        QJsonArray {actionEntry("test.plain", "Plain Action"),
            actionEntry("test.both", "Both", {{"Controllers", QJsonArray {"Keypad", "Knob"}}}),
            actionEntry("test.knob", "Knob Only", {{"Controllers", QJsonArray {"Knob"}}}),
            actionEntry("test.dial", "Dial", {{"Controllers", QJsonArray {"Encoder"}}}),
            actionEntry("test.invisible", "Invisible", {{"VisibleInActionsList", false}}),
            actionEntry("test.only", "Only", {{"OnlySupportedInMultiActions", true}}),
            actionEntry("test.unsupported", "Unsupported", {{"SupportedInMultiActions", false}}),
            actionEntry("test.pagelike", "Supported Page", {{"SupportedInMultiActions", true}})},
        QStringLiteral("com.example.lighting.vtPlugin"));
    // An empty category puts these actions into the category named 自定义, which the knob-group setup
    // treats differently from Lighting.
    addUserPlugin(QString(),
        QJsonArray {actionEntry("test.custom", "Custom Action"),
            actionEntry("test.customonly", "Custom Only", {{"OnlySupportedInMultiActions", true}}),
            actionEntry(
                "com.corvel.vantor.system.KnobOperatingGroup", "Group", {{"Controllers", QJsonArray {"Knob"}}})},
        QStringLiteral("com.example.custom.vtPlugin"));
    // The custom plugin reuses a built-in UUID; make the table name that row for this test.
    if (uuid == QLatin1String("test.knobgroup"))
        uuid = QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup");

    // The setup mode is chosen before the controller and the search, so the last filter pass sees
    // all three. In normal mode neither function is called and the new tree's own mode applies.
    if (mode == QLatin1String("multi"))
        m_tree->onMulticationsSetup();
    else if (mode == QLatin1String("knob"))
        m_tree->onKnobOperatingGroupActionSetup();
    m_tree->setCurrentController(controller);
    // Cancelling is the way to ask for the plain listing, and it is called even though no search
    // was active.
    if (search.isEmpty())
        m_tree->onCancelSearch();
    else
        m_tree->onSearchContentChanged(search);

    // Without a category, actionRow could return the built-in knob group row, and the case would
    // then say nothing about the custom one.
    const QString category = uuid == QLatin1String("com.corvel.vantor.system.KnobOperatingGroup") && mode == "multi"
        ? QStringLiteral("自定义")
        : QString();
    QTreeWidgetItem* row = actionRow(*m_tree, uuid, category);
    // Hidden rows are still found, so a null here means the action was not loaded, while the next
    // check is about filtering alone.
    QVERIFY(row);
    QCOMPARE(isShown(row), shown);
}

void TstActionCatalogue::categoryNameSearchKeepsTheRows()
{
    addUserPlugin(kUserCategory,
        QJsonArray {actionEntry("test.plain", "Plain Action"),
            actionEntry("test.knob", "Knob Only", {{"Controllers", QJsonArray {"Knob"}}})},
        QStringLiteral("com.example.lighting.vtPlugin"));
    // A plugin with no actions still creates its category. It lets the test tell a category shown
    // for its rows from one shown for its name.
    addUserPlugin(QStringLiteral("Empty"), QJsonArray(), QStringLiteral("com.example.empty.vtPlugin"));
    m_tree->setCurrentController(QStringLiteral("Keypad"));
    QTreeWidgetItem* plain = actionRow(*m_tree, QStringLiteral("test.plain"));
    QTreeWidgetItem* knob = actionRow(*m_tree, QStringLiteral("test.knob"));
    QTreeWidgetItem* empty = categoryRow(*m_tree, QStringLiteral("Empty"));
    // This is the state the later steps rely on: the Keypad pass shows the plain action, hides the
    // knob action and hides the category that has no rows.
    QVERIFY(!plain->isHidden());
    QVERIFY(knob->isHidden());
    QVERIFY(empty->isHidden());

    // The category's name matches: the category shows, its rows stay as the last pass left them.
    m_tree->onSearchContentChanged(QStringLiteral("ighting"));
    QVERIFY(isShown(plain));
    QVERIFY(knob->isHidden());
    // While the category name matches, changing the tab does not filter its rows again. By the
    // controller rule the two would swap; instead the plain action stays shown and the knob action
    // stays hidden.
    m_tree->setCurrentController(QStringLiteral("Knob"));
    QVERIFY(isShown(plain));
    QVERIFY(knob->isHidden());
    QVERIFY(empty->isHidden());
    // A match on the name shows a category even when it has no rows, though the normal listing and
    // other searches hide it.
    m_tree->onSearchContentChanged(QStringLiteral("Empt"));
    QVERIFY(!empty->isHidden());
}

void TstActionCatalogue::searchExpandsCategoriesAndShowsTheBanner()
{
    m_tree->setCurrentController(QStringLiteral("Keypad"));
    QTreeWidgetItem* obs = categoryRow(*m_tree, QStringLiteral("OBS Studio"));
    QVERIFY(!obs->isExpanded());
    // The tree is not shown in this test, so isVisible would be false throughout. isHidden reads
    // the banner's own state and works without a window.
    QVERIFY(m_tree->searchFailureBanner()->isHidden());

    m_tree->onSearchContentChanged(QStringLiteral("Virtual Cam"));
    QVERIFY(obs->isExpanded());
    // The role keeps its own copy of the expanded state next to the item's, and both must change
    // when the search opens the category.
    QCOMPARE(obs->data(0, VTActionTreeWidget::ExpandedRole).toBool(), true);
    QVERIFY(m_tree->searchFailureBanner()->isHidden());

    m_tree->onSearchContentChanged(QStringLiteral("no action is called like this"));
    // The banner belongs to the case where nothing matches, so every category has to be hidden as
    // well, not just the action rows.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        QVERIFY(m_tree->topLevelItem(i)->isHidden());
    QLabel* banner = m_tree->searchFailureBanner();
    QVERIFY(!banner->isHidden());
    QCOMPARE(banner->text(), QStringLiteral("您正在使用搜索\n没有找到匹配的应用"));
    QCOMPARE(banner->width(), m_tree->width());

    // Leaving the search hides the banner; the categories the search opened stay open.
    m_tree->onCancelSearch();
    QVERIFY(banner->isHidden());
    QVERIFY(obs->isExpanded());
    QVERIFY(!obs->isHidden());
}

void TstActionCatalogue::dragRecordOfBuiltInAndInstalledActions()
{
    // The extra array under NotReadByTheCatalogue shows that the drag record carries the whole
    // entry: a copy made of known fields only would fail the comparison with entry below.
    const QJsonObject entry = actionEntry("test.plain", "Plain Action",
        {{"PropertyInspectorPath", "pi.html"}, {"NotReadByTheCatalogue", QJsonArray {1, 2}}});
    const QString folderName = QStringLiteral("com.example.lighting.vtPlugin");
    addUserPlugin(kUserCategory, QJsonArray {entry}, folderName);
    // The rows need real positions in the viewport for the mouse events. A height of 4000 has room
    // for 100 action rows of 40 pixels, so the targets lie inside it without scrolling.
    m_tree->resize(260, 4000);
    m_tree->show();
    m_tree->setCurrentController(QStringLiteral("Keypad"));
    Drag drag;
    // The runner replaces the actual drag and takes over the record. Everything is copied or moved
    // into drag, because the checks run after the event has returned.
    m_tree->setDragRunner([&drag](QMimeData* record, const QPixmap& picture, const QPoint& hotSpot) {
        drag.record.reset(record);
        drag.picture = picture;
        drag.hotSpot = hotSpot;
        ++drag.count;
    });

    // Plays a whole drag: press at the row's centre, move by exactly the start distance with the
    // left button held, then release. The category is opened first, since a row in a collapsed
    // category has no rectangle to aim at.
    const auto dragRow = [this](QTreeWidgetItem* row) {
        row->parent()->setExpanded(true);
        QWidget* viewport = m_tree->viewport();
        const QPoint start = m_tree->visualItemRect(row).center();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
        // The event is built by hand so that it reports the left button as held during the move.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(QApplication::startDragDistance(), 0),
            viewport->mapToGlobal(start), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start);
    };

    QTreeWidgetItem* installed = actionRow(*m_tree, QStringLiteral("test.plain"));
    dragRow(installed);
    QCOMPARE(drag.count, 1);
    QVERIFY(VTActionDragRecord::isRecord(drag.record.get()));
    QCOMPARE(drag.record->objectName(), QStringLiteral("vtAction"));
    // The data travels as dynamic properties only, with no MIME format, so code that looks for
    // formats sees an empty record.
    QVERIFY(drag.record->formats().isEmpty());
    // The list is compared in order, and Qt lists dynamic properties in the order they were set,
    // so reordering the setters in the record fails here.
    QCOMPARE(drag.record->dynamicPropertyNames(),
        QList<QByteArray>({"vtActionData", "vtPluginData", "vtPluginDirPath", "vtPluginName"}));
    QCOMPARE(drag.record->property("vtActionData").toJsonObject(), entry);
    QCOMPARE(drag.record->property("vtPluginData").toJsonObject().value("Category").toString(), kUserCategory);
    QCOMPARE(drag.record->property("vtPluginDirPath").toString(), Utilities::getVantorPluginsPath());
    QCOMPARE(drag.record->property("vtPluginName").toString(), folderName);
    // The pointer holds the picture at its middle. Integer halves are used on both sides, so an
    // odd size rounds down alike.
    QCOMPARE(drag.hotSpot, QPoint(drag.picture.width() / 2, drag.picture.height() / 2));
    QCOMPARE(drag.picture.size(), m_tree->visualItemRect(installed).size());

    QTreeWidgetItem* builtIn = actionRow(*m_tree, QStringLiteral("com.corvel.vantor.obsstudio.stream"));
    dragRow(builtIn);
    // The second drag raises the count from 1 to 2, so each gesture led to one call. The runner
    // has replaced the installed action's record by now, so the checks below see the built-in one.
    QCOMPARE(drag.count, 2);
    QCOMPARE(VTActionDragRecord::pluginDirPath(drag.record.get()), VTActionTreeWidget::privatePluginsFolder());
    QCOMPARE(VTActionDragRecord::pluginName(drag.record.get()), QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin"));
    QCOMPARE(VTActionDragRecord::actionData(drag.record.get()),
        builtIn->data(0, VTActionTreeWidget::ActionDataRole).toJsonObject());

    // Another record with the same properties is not this record: its readers get nothing from it.
    QMimeData other;
    other.setObjectName(QStringLiteral("vtCopyAction"));
    other.setProperty("vtActionData", QVariant::fromValue(entry));
    QVERIFY(!VTActionDragRecord::isRecord(&other));
    QVERIFY(VTActionDragRecord::actionData(&other).isEmpty());
    // A null pointer is a valid question for isRecord and gets false.
    QVERIFY(!VTActionDragRecord::isRecord(nullptr));
}

void TstActionCatalogue::dragArmRules()
{
    m_tree->resize(260, 4000);
    m_tree->show();
    m_tree->setCurrentController(QStringLiteral("Keypad"));
    int drags = 0;
    // This runner is the owner of the record and needs only the count, so it deletes the record at
    // once.
    m_tree->setDragRunner([&drags](QMimeData* record, const QPixmap&, const QPoint&) {
        delete record;
        ++drags;
    });
    QWidget* viewport = m_tree->viewport();
    // Takes the button state as a parameter, because the rules under test differ between a move
    // with the left button, with the right button and with none.
    const auto move = [viewport](const QPoint& position, Qt::MouseButtons buttons) {
        QMouseEvent event(
            QEvent::MouseMove, position, viewport->mapToGlobal(position), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // The distance is an application setting, so all moves are multiples of it or one pixel short
    // of it rather than fixed numbers.
    const int distance = QApplication::startDragDistance();

    // A press on a category toggles it and never drags, however far the pointer goes.
    QTreeWidgetItem* category = m_tree->topLevelItem(0);
    const QPoint onCategory = m_tree->visualItemRect(category).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onCategory);
    // Checked before the release: the press alone toggles the category, and the stored role
    // follows.
    QVERIFY(category->isExpanded());
    QCOMPARE(category->data(0, VTActionTreeWidget::ExpandedRole).toBool(), true);
    move(onCategory + QPoint(0, 10 * distance), Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onCategory);
    QCOMPARE(drags, 0);
    // A double click toggles twice in all, so the category ends as it was before the first press.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, onCategory);
    QVERIFY(category->isExpanded());

    // A move shorter than the drag distance, a release, and a later move without a button start nothing.
    QTreeWidgetItem* action = category->child(1);
    const QPoint onAction = m_tree->visualItemRect(action).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onAction);
    // Stays one pixel under the limit; with a distance of 10 this is 9. The release that follows
    // must disarm the drag, so the longer move after it is measured against nothing.
    move(onAction + QPoint(distance - 1, 0), Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onAction);
    move(onAction + QPoint(3 * distance, 0), Qt::NoButton);
    QCOMPARE(drags, 0);

    // Right on an action row: no drag; after a drag, moving over the catalogue starts no second one.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, onAction);
    move(onAction + QPoint(3 * distance, 0), Qt::RightButton);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, onAction);
    QCOMPARE(drags, 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onAction);
    // A move of exactly the start distance is enough, and here it is vertical, while the other
    // drag test moves sideways.
    move(onAction + QPoint(0, distance), Qt::LeftButton);
    QCOMPARE(drags, 1);
    // No release was sent after the drag, so starting it must itself clear the armed state, or
    // this longer move could begin a second one.
    move(onAction + QPoint(0, 3 * distance), Qt::NoButton);
    QCOMPARE(drags, 1);
}

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstActionCatalogue)
#include "tst_actioncatalogue.moc"
