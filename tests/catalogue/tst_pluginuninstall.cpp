/*
 * Tests removing plugins from the catalogue tree against real folders on disk. Plugin folders with
 * different manifests are written once, and each test run then gets a new plugin manager and a new
 * tree that reflect what is on disk at that moment. One test drives the row menu with injected
 * callbacks in place of the real menu and message box, and checks only the request signal. The
 * others call the removal directly and check rows, category, folder and signals together. Removals
 * persist between tests, so the folders form shared state.
 */
#include "catalogue/vtactiontreewidget.h"
#include "cataloguefixture.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

#include <memory>

using namespace vt::test;

namespace {

// Category row expected to hold the plugins whose manifest names no category.
const QString kCustom = QStringLiteral("自定义");
const QString kSolo = QStringLiteral("com.example.solo.vtPlugin");
const QString kFirstShared = QStringLiteral("com.example.shared1.vtPlugin");
const QString kSecondShared = QStringLiteral("com.example.shared2.vtPlugin");
const QString kBuiltInLike = QStringLiteral("com.example.private.vtPlugin");
const QString kKept = QStringLiteral("com.example.kept.vtPlugin");

QString plugins()
{
    return Utilities::getVantorPluginsPath();
}

// An empty category leaves the "Category" key out altogether instead of writing an empty string,
// which is how the two shared plugins end up together under kCustom.
QJsonObject manifest(const QString& name, const QString& category, const QJsonArray& actions)
{
    QJsonObject object {{"Name", name}, {"Version", "2.5"}, {"Actions", actions}};
    if (!category.isEmpty())
        object.insert("Category", category);
    return object;
}

// False both when the path is missing and when it is a plain file, so a true result proves a
// directory is still there.
bool pluginFolderExists(const QString& folderName)
{
    return QFileInfo(plugins() + QLatin1Char('/') + folderName).isDir();
}

} // namespace

// Uninstalling an installed plugin from the catalogue: the menu of its rows, the confirmation, and the removal of
// its rows, category and folder, against real plugin folders.
class TstPluginUninstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs these slots in declaration order, and the folders are written only once. The
    // menu test needs kSolo with both rows, so it must stay ahead of the test that uninstalls
    // kSolo. Nothing removes kKept or kBuiltInLike, which lets the last test rely on them.
    void menuAndConfirmation_data();
    void menuAndConfirmation();
    void builtInPluginsOfferNoMenu();
    void uninstallRemovesRowsCategoryAndFolder();
    void sharedCategoryGoesWithItsLastPlugin();
    void requestsThatFindNoRowsDoNothing_data();
    void requestsThatFindNoRowsDoNothing();

private:
    // Rebuilt for every test function and every data row, so no row, spy or menu runner carries
    // over.
    std::unique_ptr<VTActionTreeWidget> m_tree;
};

void TstPluginUninstall::initTestCase()
{
    prepareTestEnvironment();
    Utilities::saveCurrentDevice(QStringLiteral("Vantor[L714V2]"));
    // Installed before the plugin manager first reads the plugins folder.
    QVERIFY(writePluginFolder(plugins(), kSolo,
        manifest("Solo plugin", "Solo",
            QJsonArray {actionEntry("com.example.solo.one", "One"), actionEntry("com.example.solo.two", "Two")})));
    QVERIFY(writePluginFolder(plugins(), kFirstShared,
        manifest("Shared one", {},
            QJsonArray {actionEntry("com.example.shared1.a", "A"), actionEntry("com.example.shared1.b", "B")})));
    QVERIFY(writePluginFolder(
        plugins(), kSecondShared, manifest("Shared two", {}, QJsonArray {actionEntry("com.example.shared2.a", "C")})));
    // Written like the other plugins except for the PrivateAPI flag, so the flag is what sets it
    // apart in the tests that expect no menu and no removal.
    QJsonObject privateManifest = manifest("Private", "Inside", QJsonArray {actionEntry("com.example.private.a", "P")});
    privateManifest.insert("PrivateAPI", true);
    QVERIFY(writePluginFolder(plugins(), kBuiltInLike, privateManifest));
    QVERIFY(writePluginFolder(
        plugins(), kKept, manifest("Kept plugin", "Kept", QJsonArray {actionEntry("com.example.kept.a", "K")})));
}

void TstPluginUninstall::init()
{
    // A fresh plugin manager reads the plugins folder as this test finds it, without the plugins removed before.
    VTPluginManager::release();
    // The manager has to be usable again before the tree is constructed, because the tree's plugin
    // rows are expected to match the folders just read.
    VTPluginManager::reviveAfterRelease();
    m_tree = std::make_unique<VTActionTreeWidget>();
    m_tree->setCurrentController(QStringLiteral("Keypad"));
}

void TstPluginUninstall::cleanup()
{
    // The hook is set through the class, not through the tree, so it would outlive the test. The
    // lambda captures locals of the test function by reference, and those are gone by now. Qt Test
    // calls this slot after a failed check too.
    CustomMessageBox::setAnswerHook({});
    m_tree.reset();
}

void TstPluginUninstall::menuAndConfirmation_data()
{
    QTest::addColumn<bool>("chooseUninstall");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("requested");
    QTest::newRow("confirmed") << true << QMessageBox::Ok << true << true;
    QTest::newRow("cancelled") << true << QMessageBox::Cancel << true << false;
    // Closing the box gives NoButton, which must count as a refusal just like Cancel.
    QTest::newRow("box closed") << true << QMessageBox::NoButton << true << false;
    // The Ok answer is there to show that it has no effect: without a menu choice the box is never
    // opened.
    QTest::newRow("menu closed without a choice") << false << QMessageBox::Ok << false << false;
}

void TstPluginUninstall::menuAndConfirmation()
{
    QFETCH(bool, chooseUninstall);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asked);
    QFETCH(bool, requested);

    QStringList caption;
    bool captionEnabled = true;
    QString entry;
    QPoint openedAt;
    // Stands in for the menu's event loop, so the test does not block. It only records what it
    // sees, and the checks follow after the call, since QVERIFY and QCOMPARE use a plain return
    // that does not fit a lambda returning a pointer.
    m_tree->setMenuRunner([&](QMenu* menu, const QPoint& position) -> QAction* {
        openedAt = position;
        const QList<QAction*> actions = menu->actions();
        // With an unexpected number of entries the caption stays empty, so the later comparison
        // fails instead of first() or last() reading from an empty list.
        if (actions.size() != 2)
            return nullptr;
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(actions.first())) {
            if (auto* label = qobject_cast<QLabel*>(widgetAction->defaultWidget()))
                caption.append(label->text());
        }
        captionEnabled = actions.first()->isEnabled();
        entry = actions.last()->text();
        return chooseUninstall ? actions.last() : nullptr;
    });
    QList<CustomMessageBox::Request> boxes;
    CustomMessageBox::setAnswerHook([&](const CustomMessageBox::Request& request) {
        boxes.append(request);
        return answer;
    });
    QSignalSpy clicked(m_tree.get(), &VTActionTreeWidget::sigClickUninstallPlugin);

    QTreeWidgetItem* row = actionRow(*m_tree, QStringLiteral("com.example.solo.two"));
    QVERIFY(row);
    m_tree->showRightClickMenu(row, QPoint(40, 60));

    QCOMPARE(openedAt, QPoint(40, 60));
    QCOMPARE(caption, QStringList {QStringLiteral("Solo plugin 2.5")});
    QVERIFY2(!captionEnabled, "the plugin's name and version cannot be chosen");
    QCOMPARE(entry, QStringLiteral("卸载..."));
    // A failed count returns from the test here, so the first() calls below never run on an empty
    // list.
    QCOMPARE(boxes.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(boxes.first().kind, CustomMessageBox::Kind::Warning);
        QCOMPARE(boxes.first().title, QStringLiteral("卸载插件"));
        QCOMPARE(boxes.first().text, QStringLiteral("确定要卸载插件“Solo plugin”？"));
        QCOMPARE(boxes.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(boxes.first().defaultButton, QMessageBox::NoButton);
    }
    QCOMPARE(clicked.count(), requested ? 1 : 0);
    if (requested)
        QCOMPARE(clicked.first(), (QVariantList {kSolo, plugins()}));
    // Asking removes nothing: the main window decides what happens to the plugin.
    QCOMPARE(rowsOf(*m_tree, kSolo), 2);
    QVERIFY(pluginFolderExists(kSolo));
}

void TstPluginUninstall::builtInPluginsOfferNoMenu()
{
    int menus = 0;
    m_tree->setMenuRunner([&](QMenu*, const QPoint&) -> QAction* {
        ++menus;
        return nullptr;
    });
    QTreeWidgetItem* row = actionRow(*m_tree, QStringLiteral("com.example.private.a"));
    QVERIFY(row);
    m_tree->showRightClickMenu(row, QPoint());
    // A null row stands for a click that hits no item; it must neither crash nor open a menu.
    m_tree->showRightClickMenu(nullptr, QPoint());
    QCOMPARE(menus, 0);
}

void TstPluginUninstall::uninstallRemovesRowsCategoryAndFolder()
{
    QVERIFY(categoryRow(*m_tree, QStringLiteral("Solo")));
    // A spy records only what is emitted after its construction, so both are set up before the
    // request.
    QSignalSpy recorded(m_tree.get(), &VTActionTreeWidget::sigUpdateVantorStoreDownloadedData);
    QSignalSpy uninstalled(m_tree.get(), &VTActionTreeWidget::sigUninstallPlugin);

    m_tree->requestUninstallPlugin(kSolo, plugins());

    QCOMPARE(rowsOf(*m_tree, kSolo), 0);
    QVERIFY(!categoryRow(*m_tree, QStringLiteral("Solo")));
    QVERIFY(!pluginFolderExists(kSolo));
    QCOMPARE(recorded.count(), 1);
    QCOMPARE(recorded.first(), (QVariantList {QStringLiteral("plugins"), kSolo}));
    QCOMPARE(uninstalled.count(), 1);
    QCOMPARE(uninstalled.first(), (QVariantList {kSolo, plugins(), true}));
    // Other plugins are untouched.
    QCOMPARE(rowsOf(*m_tree, kKept), 1);
    QVERIFY(pluginFolderExists(kKept));
}

void TstPluginUninstall::sharedCategoryGoesWithItsLastPlugin()
{
    QTreeWidgetItem* custom = categoryRow(*m_tree, kCustom);
    QVERIFY(custom);
    QCOMPARE(
        rowUuids(custom), QStringList({"com.example.shared1.a", "com.example.shared1.b", "com.example.shared2.a"}));
    // The first plugin's rows apart from each other, as after a later load or update.
    custom->addChild(custom->takeChild(0));
    // Moving the first child to the end turns a, b, a into b, a, a, with the second plugin's row
    // in the middle. A removal that assumed one contiguous block would miss a row or take the
    // wrong one.
    QCOMPARE(
        rowUuids(custom), QStringList({"com.example.shared1.b", "com.example.shared2.a", "com.example.shared1.a"}));

    m_tree->requestUninstallPlugin(kFirstShared, plugins());
    // Compares pointers: the category item itself must survive while another plugin still has a
    // row in it, not be removed and recreated.
    QCOMPARE(categoryRow(*m_tree, kCustom), custom);
    QCOMPARE(rowUuids(custom), QStringList {"com.example.shared2.a"});
    QVERIFY(!pluginFolderExists(kFirstShared));

    m_tree->requestUninstallPlugin(kSecondShared, plugins());
    // Looked up again by name, because the old pointer must not be used once the category has been
    // removed.
    QVERIFY(!categoryRow(*m_tree, kCustom));
    QVERIFY(!pluginFolderExists(kSecondShared));
}

void TstPluginUninstall::requestsThatFindNoRowsDoNothing_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("holderFolder");
    QTest::addColumn<QString>("folderThatStays");
    QTest::newRow("built-in plugin") << kBuiltInLike << plugins() << kBuiltInLike;
    // The folder name is right but the holder is not the plugins folder, so matching on the name
    // alone would wrongly remove kKept.
    QTest::newRow("another holder folder") << kKept << QDir::tempPath() << kKept;
    QTest::newRow("without the plugin ending") << "com.example.kept" << plugins() << kKept;
    // When the plugins folder is itself called "plugins", this path leads back to the existing
    // kKept folder, so a check that the folder exists would not be enough to refuse it.
    QTest::newRow("a name that leaves the folder") << "../plugins/" + kKept << plugins() << kKept;
    QTest::newRow("not installed") << "com.example.absent.vtPlugin" << plugins() << kKept;
}

void TstPluginUninstall::requestsThatFindNoRowsDoNothing()
{
    QFETCH(QString, folderName);
    QFETCH(QString, holderFolder);
    QFETCH(QString, folderThatStays);
    const int rows = rowsOf(*m_tree, folderThatStays);
    // Without this, a plugin that never loaded would pass the later comparison as 0 equals 0.
    QVERIFY(rows > 0);
    QSignalSpy recorded(m_tree.get(), &VTActionTreeWidget::sigUpdateVantorStoreDownloadedData);
    QSignalSpy uninstalled(m_tree.get(), &VTActionTreeWidget::sigUninstallPlugin);

    m_tree->requestUninstallPlugin(folderName, holderFolder);

    QCOMPARE(rowsOf(*m_tree, folderThatStays), rows);
    QVERIFY(pluginFolderExists(folderThatStays));
    QCOMPARE(recorded.count(), 0);
    QCOMPARE(uninstalled.count(), 0);
}

// The class is defined in a source file, so its generated meta-object code has to be included
// below, after the class definition.
QTEST_MAIN(TstPluginUninstall)
#include "tst_pluginuninstall.moc"
