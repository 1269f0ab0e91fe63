/*
 * Runs an action tree widget against plugin folders written to disk and a store cache file that
 * the tests rewrite, then checks which rows exist, which are shown and which signals are raised.
 * The plugin folders and the plugin manager's data last for the whole run; the tree, the current
 * model and the cache are set anew before each test. Qt Test calls the slots in the order they are
 * declared, and that order matters: the first test reads alpha's original manifest and a fixed row
 * index, while later ones add a plugin and rewrite alpha and gamma.
 */
#include "catalogue/vtactiontreewidget.h"
#include "cataloguefixture.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "support/installedplugins.h"
#include "support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vt::test;

namespace {

// The current model at the start of each test, set by init(); a test that saves another device
// need not put it back.
const QString kModel = QStringLiteral("Vantor[L714V2]");
const QString kCustom = QStringLiteral("自定义");
const QString kObsFolder = QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin");
const QString kObsRecord = QStringLiteral("com.corvel.vantor.obsstudio.record");

// A function and not a constant: a constant here would be set before main(), and so before
// prepareTestEnvironment() has run.
QString plugins()
{
    return Utilities::getVantorPluginsPath();
}

// An empty category or icon leaves its key out of the manifest altogether. A missing "Category" is
// what sends gamma and delta to the shared Custom row.
QJsonObject manifest(const QString& category, const QJsonArray& actions, const QString& categoryIcon = {})
{
    QJsonObject object {{"Name", "Test plugin"}, {"Version", "1.0"}, {"Actions", actions}};
    if (!category.isEmpty())
        object.insert("Category", category);
    if (!categoryIcon.isEmpty())
        object.insert("CategoryIcon", categoryIcon);
    return object;
}

// The store cache's plugin entries: folder name to the models it is installed for.
void writeStoreCache(const QList<QPair<QString, QStringList>>& entries)
{
    // Each call hands over a complete list, so a test names every record it wants to be there; an
    // empty list stands for no store record at all.
    QJsonArray list;
    for (const auto& entry : entries)
        list.append(QJsonObject {{"title", entry.first}, {"fileName", entry.first}, {"localFile", ""},
            {"serverFile", ""}, {"device", QJsonArray::fromStringList(entry.second)}});
    // On failure QVERIFY returns from this helper alone: the failure is recorded, but the calling
    // test runs on.
    QVERIFY(vt::test::writeStoreCacheFile(list));
}

} // namespace

class TstCataloguePlugins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowsOfInstalledPlugins();
    void hideAndShowFollowTheStoreCache();
    void showingAnUnlistedPluginAddsItOnce();
    void namesWithoutThePluginEnding();
    void updateRebuildsOnlyThePluginsRows();
    void obsSwitchOnlyChangesTheCurrentModel();

private:
    // Owns the rows as well: the item pointers a test fetches are valid only while this tree lives
    // and keeps those rows.
    std::unique_ptr<VTActionTreeWidget> m_tree;
};

// Each folder stands for one case: alpha and beta name the same category, gamma and delta name
// none, epsilon gets its category from its second JSON object alone, and empty has a category but
// no actions. Alpha's second JSON object renames its first action and leaves the tooltip empty, to
// show which of the two falls back to the manifest.
void TstCataloguePlugins::initTestCase()
{
    prepareTestEnvironment();
    // Installed before the plugin manager first reads the plugins folder.
    QVERIFY(writePluginFolder(plugins(), "com.example.alpha.vtPlugin",
        manifest("Studio",
            QJsonArray {actionEntry("com.example.alpha.one", "One", {{"Tooltip", "First"}}),
                actionEntry("com.example.alpha.two", "Two", {{"Tooltip", "Second"}, {"VisibleInActionsList", false}})},
            "category.png"),
        QJsonObject {{"com.example.alpha.one", QJsonObject {{"Name", "Alpha One"}, {"Tooltip", ""}}}}));
    QVERIFY(writePluginFolder(plugins(), "com.example.beta.vtPlugin",
        manifest("Studio", QJsonArray {actionEntry("com.example.beta.one", "Beta")})));
    QVERIFY(writePluginFolder(plugins(), "com.example.gamma.vtPlugin",
        manifest({}, QJsonArray {actionEntry("com.example.gamma.one", "Gamma")})));
    QVERIFY(writePluginFolder(plugins(), "com.example.delta.vtPlugin",
        manifest({}, QJsonArray {actionEntry("com.example.delta.one", "Delta")})));
    QVERIFY(writePluginFolder(plugins(), "com.example.epsilon.vtPlugin",
        manifest({}, QJsonArray {actionEntry("com.example.epsilon.one", "Epsilon")}),
        QJsonObject {{"Category", "Lingo"}}));
    QVERIFY(writePluginFolder(plugins(), "com.example.empty.vtPlugin", QJsonObject {{"Category", "Bare"}}));
}

void TstCataloguePlugins::init()
{
    // Model and cache are put in place before the tree is made, so nothing of the previous test
    // reaches it: the OBS test, for one, ends with QM-6184 as the current device.
    Utilities::saveCurrentDevice(kModel);
    writeStoreCache({});
    m_tree = std::make_unique<VTActionTreeWidget>();
    m_tree->setCurrentController(QStringLiteral("Keypad"));
}

void TstCataloguePlugins::cleanup()
{
    // Without this, the assignment in init() would build the new tree while the old one was still
    // alive.
    m_tree.reset();
}

void TstCataloguePlugins::rowsOfInstalledPlugins()
{
    const QStringList names = categoryNames(*m_tree);
    // Alpha and beta both name "Studio" and still get a row each; rows are shared only by plugins
    // without a category, as the next check shows for gamma and delta.
    QCOMPARE(names.count(QStringLiteral("Studio")), 2);
    QCOMPARE(names.count(kCustom), 1);
    QVERIFY(names.contains(QStringLiteral("Lingo")));
    // indexOf() finds the first of the two Studio rows, so eight other rows stand above it. The
    // same index fetches alpha's row further down.
    QCOMPARE(names.indexOf(QStringLiteral("Studio")), 8);

    // The uncategorised plugins share the Custom row in the manager's order.
    QStringList customOrder;
    // The manager's order is read here and not assumed, since the test does not fix it. The first
    // action's UUID stands for each plugin.
    for (const auto& plugin : VTPluginManager::instance()->getThirdPartyPluginsData()) {
        if (plugin.first == QLatin1String("com.example.gamma.vtPlugin")
            || plugin.first == QLatin1String("com.example.delta.vtPlugin"))
            customOrder.append(plugin.second.value("Actions").toArray().at(0).toObject().value("UUID").toString());
    }
    // An exact comparison: one more plugin without a category installed in initTestCase() would
    // make it fail.
    QCOMPARE(rowUuids(categoryRow(*m_tree, kCustom)), customOrder);

    QTreeWidgetItem* studio = m_tree->topLevelItem(8);
    // The second action is listed although its manifest entry sets "VisibleInActionsList" to
    // false: such an action gets a row, which is then hidden.
    QCOMPARE(rowUuids(studio), QStringList({"com.example.alpha.one", "com.example.alpha.two"}));
    QCOMPARE(studio->data(0, VTActionTreeWidget::IconPathRole).toString(),
        QDir::toNativeSeparators(plugins() + "/com.example.alpha.vtPlugin/category.png"));
    QTreeWidgetItem* one = studio->child(0);
    // The name comes from the second JSON object, while the tooltip, empty there, stays the
    // manifest's "First".
    QCOMPARE(one->data(0, VTActionTreeWidget::DisplayNameRole).toString(), QStringLiteral("Alpha One"));
    QCOMPARE(one->data(0, Qt::ToolTipRole).toString(), QStringLiteral("First"));
    // The role holds the folder that contains the plugins, not the plugin's own folder.
    QCOMPARE(one->data(0, VTActionTreeWidget::PluginDirPathRole).toString(), plugins());
    // No keys means no store record, which counts as installed for every model and not for none.
    QCOMPARE(one->data(0, VTActionTreeWidget::ModelKeysRole).toStringList(), QStringList());
    QCOMPARE(studio->child(1)->data(0, VTActionTreeWidget::DisplayNameRole).toString(), QStringLiteral("Two"));
    QVERIFY(studio->child(1)->isHidden());

    // Without a store record an installed plugin is offered on every model; a category without rows stays hidden.
    m_tree->updatePluginsDisplay(QStringLiteral("Vantor[L717]"));
    QVERIFY(isShown(one));
    QVERIFY(categoryRow(*m_tree, QStringLiteral("Bare"))->isHidden());
    QCOMPARE(categoryRow(*m_tree, QStringLiteral("Bare"))->childCount(), 0);
}

// The row pointers are fetched once and used to the end, so the test also relies on hiding and
// showing to change the existing rows and not to replace them.
void TstCataloguePlugins::hideAndShowFollowTheStoreCache()
{
    const QString alpha = QStringLiteral("com.example.alpha.vtPlugin");
    QSignalSpy installed(m_tree.get(), &VTActionTreeWidget::sigInstallPlugin);
    QSignalSpy uninstalled(m_tree.get(), &VTActionTreeWidget::sigUninstallPlugin);
    QTreeWidgetItem* one = actionRow(*m_tree, QStringLiteral("com.example.alpha.one"));
    QTreeWidgetItem* beta = actionRow(*m_tree, QStringLiteral("com.example.beta.one"));

    // The store now records the plugin for another model only: hiding takes the record over and hides its rows.
    writeStoreCache({{alpha, {"Velk-RV50"}}});
    // The cache has to be written first, because hiding takes the plugin's models from it: with
    // Velk-RV50 alone recorded, the rows go for the current model and come back when that model is
    // displayed.
    m_tree->requestHidePlugin(alpha, plugins());
    QCOMPARE(uninstalled.count(), 1);
    QCOMPARE(uninstalled.at(0), QVariantList({alpha, plugins(), false}));
    QVERIFY(!isShown(one));
    // Beta has the same category name but is another plugin, so it must not be hidden along with
    // alpha.
    QVERIFY(isShown(beta));
    m_tree->updatePluginsDisplay(QStringLiteral("Velk-RV50"));
    QVERIFY(isShown(one));

    // Installed for this model too: showing brings the rows back without a second set, in any tab or mode.
    writeStoreCache({{alpha, {"Velk-RV50", kModel}}});
    // Showing is asked for while the tree stands in the Knob tab and in knob group mode, where the
    // keypad rows could be missed and added again.
    m_tree->setCurrentController(QStringLiteral("Knob"));
    m_tree->onKnobOperatingGroupActionSetup();
    m_tree->requestShowPlugin(alpha, plugins());
    QCOMPARE(installed.count(), 1);
    QCOMPARE(installed.at(0), QVariantList({alpha, plugins()}));
    // Two rows, the hidden second action included; four would mean a second set.
    QCOMPARE(rowsOf(*m_tree, alpha), 2);
    m_tree->onNormalSetup();
    m_tree->setCurrentController(QStringLiteral("Keypad"));
    QVERIFY(isShown(one));
    // The row takes the models over in the order of the record.
    QCOMPARE(one->data(0, VTActionTreeWidget::ModelKeysRole).toStringList(), QStringList({"Velk-RV50", kModel}));

    // The switch of the settings page names the same operations.
    writeStoreCache({{alpha, {"Velk-RV50"}}});
    // With false the slot hides the plugin and raises the same signal as requestHidePlugin(),
    // which makes the second one counted here.
    m_tree->onUpdateActionList(alpha, plugins(), false);
    QVERIFY(!isShown(one));
    QCOMPARE(uninstalled.count(), 2);
}

void TstCataloguePlugins::showingAnUnlistedPluginAddsItOnce()
{
    const QString late = QStringLiteral("com.example.late.vtPlugin");
    // Written after the manager has read the plugins folder, so showing it has to load it into the
    // manager as well as add its row.
    QVERIFY(
        writePluginFolder(plugins(), late, manifest("Late", QJsonArray {actionEntry("com.example.late.one", "Late")})));
    QSignalSpy installed(m_tree.get(), &VTActionTreeWidget::sigInstallPlugin);

    m_tree->requestShowPlugin(late, plugins());
    QCOMPARE(installed.count(), 1);
    QCOMPARE(rowsOf(*m_tree, late), 1);
    QVERIFY(isShown(actionRow(*m_tree, QStringLiteral("com.example.late.one"))));
    QVERIFY(!VTPluginManager::instance()->getThirdPartyPluginData(late).isEmpty());

    // A second request raises the signal again but must add neither an action row nor a category
    // row.
    m_tree->requestShowPlugin(late, plugins());
    QCOMPARE(installed.count(), 2);
    QCOMPARE(rowsOf(*m_tree, late), 1);
    QCOMPARE(categoryNames(*m_tree).count(QStringLiteral("Late")), 1);
}

void TstCataloguePlugins::namesWithoutThePluginEnding()
{
    QSignalSpy installed(m_tree.get(), &VTActionTreeWidget::sigInstallPlugin);
    QSignalSpy uninstalled(m_tree.get(), &VTActionTreeWidget::sigUninstallPlugin);
    const int categories = m_tree->topLevelItemCount();

    // Show and update both raise the install signal, hence the count of two. Hiding raises its
    // signal even for a plugin that has no rows.
    m_tree->requestShowPlugin(QStringLiteral("com.example.alpha"), plugins());
    m_tree->requestUpdatePlugin(QStringLiteral("com.example.alpha"), plugins());
    QCOMPARE(installed.count(), 2);
    m_tree->requestHidePlugin(QStringLiteral("com.example.alpha"), plugins());
    m_tree->requestHidePlugin(QStringLiteral("com.example.notlisted.vtPlugin"), plugins());
    QCOMPARE(uninstalled.count(), 2);
    QCOMPARE(uninstalled.at(1).at(2).toBool(), false);

    // Adding needs the ending and an existing folder; neither adds rows nor raises anything.
    m_tree->loadPlugin(QStringLiteral("com.example.alpha"), plugins());
    m_tree->loadPlugin(QStringLiteral("com.example.missing.vtPlugin"), plugins());
    QCOMPARE(installed.count(), 2);
    QCOMPARE(m_tree->topLevelItemCount(), categories);
}

void TstCataloguePlugins::updateRebuildsOnlyThePluginsRows()
{
    const QString gamma = QStringLiteral("com.example.gamma.vtPlugin");
    const QString alpha = QStringLiteral("com.example.alpha.vtPlugin");
    QSignalSpy installed(m_tree.get(), &VTActionTreeWidget::sigInstallPlugin);
    // Writes the new manifest and makes the manager read it again. Both must come before
    // requestUpdatePlugin(), which is expected to build the rows from the new data.
    const auto reinstall = [](const QString& folderName, const QJsonObject& newManifest) {
        QVERIFY(writePluginFolder(plugins(), folderName, newManifest));
        VTPluginManager::instance()->loadPlugin(plugins() + QLatin1Char('/') + folderName);
    };

    // A plugin in the shared Custom row: its rows are replaced, the other plugin's rows and the row's name stay.
    reinstall(gamma,
        manifest({},
            QJsonArray {
                actionEntry("com.example.gamma.new", "Gamma New"), actionEntry("com.example.gamma.more", "More")}));
    m_tree->requestUpdatePlugin(gamma, plugins());
    QTreeWidgetItem* custom = categoryRow(*m_tree, kCustom);
    QVERIFY(custom);
    QStringList uuids = rowUuids(custom);
    QVERIFY(uuids.contains(QStringLiteral("com.example.delta.one")));
    QVERIFY(!uuids.contains(QStringLiteral("com.example.gamma.one")));
    QVERIFY(uuids.contains(QStringLiteral("com.example.gamma.new")));
    // The new and the more action; the old row must not be counted any longer.
    QCOMPARE(rowsOf(*m_tree, gamma), 2);
    QCOMPARE(installed.count(), 1);

    // Naming a category now moves the plugin's rows to a row of their own.
    reinstall(gamma, manifest("Gamma Tools", QJsonArray {actionEntry("com.example.gamma.new", "Gamma New")}));
    m_tree->requestUpdatePlugin(gamma, plugins());
    QCOMPARE(rowUuids(categoryRow(*m_tree, QStringLiteral("Gamma Tools"))), QStringList({"com.example.gamma.new"}));
    // The Custom row outlives the move because delta still uses it.
    QCOMPARE(rowUuids(categoryRow(*m_tree, kCustom)), QStringList({"com.example.delta.one"}));

    // A plugin with its own row: the row takes the new name and icon and only the new actions.
    reinstall(alpha, manifest("Studio Two", QJsonArray {actionEntry("com.example.alpha.three", "Three")}, "new.png"));
    m_tree->requestUpdatePlugin(alpha, plugins());
    QTreeWidgetItem* renamed = categoryRow(*m_tree, QStringLiteral("Studio Two"));
    QVERIFY(renamed);
    QCOMPARE(rowUuids(renamed), QStringList({"com.example.alpha.three"}));
    QCOMPARE(renamed->data(0, VTActionTreeWidget::IconPathRole).toString(),
        QDir::toNativeSeparators(plugins() + "/com.example.alpha.vtPlugin/new.png"));
    QVERIFY(isShown(renamed->child(0)));
    // The one Studio row left is beta's; alpha's has been renamed. From here on alpha's first two
    // actions are gone from disk for later tests too.
    QCOMPARE(categoryNames(*m_tree).count(QStringLiteral("Studio")), 1);
    QCOMPARE(installed.count(), 3);
}

void TstCataloguePlugins::obsSwitchOnlyChangesTheCurrentModel()
{
    const QString builtIn = VTActionTreeWidget::privatePluginsFolder();
    QTreeWidgetItem* record = actionRow(*m_tree, kObsRecord);
    QVERIFY(record);

    // Switched on for WQ35H6: the store cache names that model alone, every other model keeps its fixed offer.
    Utilities::saveCurrentDevice(QStringLiteral("WQ35H6"));
    writeStoreCache({{kObsFolder, {"WQ35H6"}}});
    m_tree->onUpdateActionList(kObsFolder, builtIn, true);
    // Checked without a call of updatePluginsDisplay(), so the switch itself has to refresh what
    // is shown for the current model.
    QVERIFY(isShown(record));
    for (const QString& other :
        {QStringLiteral("Vantor[L714]"), QStringLiteral("Velk-RV50 "), QStringLiteral("QM-6184")}) {
        m_tree->updatePluginsDisplay(other);
        QVERIFY2(isShown(record), qPrintable(other));
    }

    // Switched off for QM-6184, the last model listed: only QM-6184 loses the actions.
    Utilities::saveCurrentDevice(QStringLiteral("QM-6184"));
    // The cache is emptied before the switch is turned off. An empty cache alone means the fixed
    // offer, so what hides the row for QM-6184 is the switch.
    writeStoreCache({});
    m_tree->onUpdateActionList(kObsFolder, builtIn, false);
    QVERIFY(!isShown(record));
    for (const QString& other : {QStringLiteral("Vantor[L714]"), QStringLiteral("WQ35H6")}) {
        m_tree->updatePluginsDisplay(other);
        QVERIFY2(isShown(record), qPrintable(other));
    }
    // The fixed exclusions stay: the switch never offers the actions on a model the table leaves out, unless that
    // model's own switch was turned on.
    m_tree->updatePluginsDisplay(QStringLiteral("RB72"));
    QVERIFY(!isShown(record));
}

QTEST_MAIN(TstCataloguePlugins)
#include "tst_catalogueplugins.moc"
