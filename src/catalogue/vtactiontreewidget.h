#pragma once

#include "profiles/plugindata.h"

#include <QHash>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMimeData;

// The action catalogue: the fixed-width tree on the left of the main window from which actions are dragged onto keys.
// Its top-level rows are categories (eight built-in ones, then one per installed plugin that names a category, and a
// shared "Custom" one), their children the actions. Rows are never removed to filter them: every change of device,
// controller tab, search text or setup mode ends with one full pass of updatePluginsDisplay, which hides and shows
// them.
//
// Every row keeps its data in roles of column 0; the roles below are what other parts of the application read.
class VTActionTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    enum Role
    {
        // bool: a category row.
        IsCategoryRole = Qt::UserRole,
        // A resource path for categories, the plugin folder joined with the manifest's "Icon" for actions.
        IconPathRole,
        DisplayNameRole,
        // Category rows: their expanded flag (bool). Action rows: the action's manifest entry (QJsonObject).
        ExpandedRole,
        ActionDataRole = ExpandedRole,
        // Action rows only: the plugin's whole manifest, the folder that holds the plugin folder, the folder name.
        PluginManifestRole,
        PluginDirPathRole,
        PluginNameRole,
        // Action rows only: the model keys the action is offered on (QStringList).
        ModelKeysRole,
    };

    explicit VTActionTreeWidget(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    void loadPrivatePlugins();
    void loadPrivatePluginActions(QTreeWidgetItem* categoryItem, QHash<QString, QJsonObject>& manifests,
        const QString& pluginsFolder, const QString& folderName);
    void loadThirdPartyPlugins();
    void loadThirdPartyPluginActions(
        const QJsonObject& manifest, const QString& holderFolder, const QString& folderName);

    // The model keys a built-in action is offered on; an unlisted UUID gives false and no list.
    bool privateActionModelKeys(const QString& uuid, const QTreeWidgetItem* categoryItem, QStringList* modelKeys) const;

    // The folder of the built-in plugins: "<executable folder>/../Resources/plugins", native separators.
    static QString privatePluginsFolder();

    // The uninstall menu of an installed plugin's row, opened by a right click; built-in plugins have none.
    void showRightClickMenu(QTreeWidgetItem* item, const QPoint& globalPosition);

    // The empty-result banner; null until the first filtering pass.
    QLabel* searchFailureBanner() const { return m_searchFailureBanner; }

    // For tests: what runs a drag instead of QDrag::exec, given the record (which the hook then owns) and the drag
    // picture. An empty hook restores the real drag.
    using DragRunner = std::function<void(QMimeData* record, const QPixmap& picture, const QPoint& hotSpot)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    // For tests: what runs the uninstall menu instead of QMenu::exec, given the menu and where it opens; it returns
    // the chosen entry (null when none). An empty hook restores the real menu.
    using MenuRunner = std::function<QAction*(QMenu* menu, const QPoint& globalPosition)>;
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }

Q_SIGNALS:
    void sigInstallPlugin(const QString& folderName, const QString& holderFolder);
    void sigUninstallPlugin(const QString& folderName, const QString& holderFolder, bool deleteSettings);
    // The user confirmed the uninstall of an installed plugin in its menu.
    void sigClickUninstallPlugin(const QString& folderName, const QString& holderFolder);
    // A plugin left the disk: its store record for the current device is to be updated.
    void sigUpdateVantorStoreDownloadedData(const QString& category, const QString& fileName);

public Q_SLOTS:
    void onSearchContentChanged(const QString& text);
    void onCancelSearch();
    void setCurrentController(const QString& controller);
    void onMulticationsSetup();
    void onKnobOperatingGroupActionSetup();
    void onNormalSetup();
    void updatePluginsDisplay(const QString& modelKey);

    void loadPlugin(const QString& folderName, const QString& holderFolder);
    void requestShowPlugin(const QString& folderName, const QString& holderFolder);
    void requestHidePlugin(const QString& folderName, const QString& holderFolder);
    void onUpdateActionList(const QString& folderName, const QString& holderFolder, bool enabled);
    void requestUpdatePlugin(const QString& folderName, const QString& holderFolder);
    // Asks whether to uninstall the plugin; a confirmation raises sigClickUninstallPlugin.
    void displayConfirmationUninstallPluginWindow(const PluginData& plugin);
    // Removes the installed plugin's rows, stops it and deletes its folder; nothing happens for a plugin without rows
    // here (already removed, or built-in).
    void requestUninstallPlugin(const QString& folderName, const QString& holderFolder);

private:
    enum class RowTest
    {
        Search,
        Custom,
        Normal
    };

    void filter();
    bool passes(
        const QTreeWidgetItem* action, RowTest test, const QString& modelKey, const QString& userPluginsFolder) const;
    void updateSearchFailureBanner();
    QTreeWidgetItem* makeCategoryItem(const QString& iconPath, const QString& name) const;
    QTreeWidgetItem* makeActionItem(const QJsonObject& action, const QJsonObject& manifest, const QString& holderFolder,
        const QString& folderName, const QString& languageFile) const;
    QTreeWidgetItem* customCategory() const;
    QString customCategoryName() const;
    QString pluginCategoryText(const QJsonObject& manifest, const QString& languageFile) const;
    // The plugin's own category row when its manifest or language file names a category, else the shared Custom
    // row, each made and appended when needed.
    QTreeWidgetItem* pluginCategoryFor(const QJsonObject& manifest, const QString& holderFolder,
        const QString& folderName, const QString& languageFile);
    void appendPluginActions(QTreeWidgetItem* category, const QJsonObject& manifest, const QString& holderFolder,
        const QString& folderName, const QString& languageFile);
    // The category row that holds the plugin's rows (the first from the top), with their device lists refreshed from
    // the store cache; null when the plugin has no rows.
    QTreeWidgetItem* refreshPluginRows(const QString& folderName, const QString& holderFolder);
    bool containsItem(const QTreeWidgetItem* item) const;
    void clearDragArm();
    void startDrag();

    // What the catalogue reads of the plugin host and the store cache.
    static QHash<QString, QJsonObject> privateManifests();
    static QList<QPair<QString, QJsonObject>> installedPlugins();
    static QPair<QString, QJsonObject> loadPluginFolder(const QString& path);
    static QJsonObject installedPluginManifest(const QString& folderName);
    static QStringList storeCacheDevices(const QString& folderName);

    QString m_searchText;
    QString m_currentController;
    QStringList m_combinedModels;
    QStringList m_family1;
    QStringList m_family2;
    QStringList m_family3;
    QStringList m_family4;
    QStringList m_family5;
    bool m_privatePluginsLoaded = false;

    bool m_dragArmed = false;
    QPoint m_pressPosition;
    QTreeWidgetItem* m_armedItem = nullptr;
    QRect m_armedRect;
    DragRunner m_dragRunner;
    MenuRunner m_menuRunner;

    bool m_multiActionSetup = false;
    bool m_knobGroupSetup = false;
    QLabel* m_searchFailureBanner = nullptr;
};
