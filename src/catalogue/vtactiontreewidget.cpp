/*
 * Shows the actions a user can place as a two-level tree of categories and action rows, and is the
 * source of their drags. Built-in categories are loaded first, then installed plugins; each row
 * carries its action, manifest, folder and model list in item roles. Search text, controller,
 * setup mode and current device decide visibility, so a change to them must be followed by
 * filter(). A plugin's rows are found again by folder name plus holder folder. Mouse events on the
 * viewport drive expanding, dragging and the uninstall menu, and signals report plugin changes.
 */
#include "catalogue/vtactiontreewidget.h"

#include "actions/actionregistry.h"
#include "actions/vtactiondragrecord.h"
#include "appcore/languageutilities.h"
#include "catalogue/vtactiontreewidgetitemdelegate.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/plugincategories.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidgetAction>

#include <cmath>

namespace {

// Folder names without this ending get no third-party rows and cannot be uninstalled here; for
// them the show, hide and update requests just filter again and send their signal.
const QString kPluginSuffix = QStringLiteral(".vtPlugin");
// It stands first in its category's folder list and so names that category.
// privateActionModelKeys() derives the same name from it to recognise the category, so the two
// uses must stay in step.
const QString kToolboxFolder = QStringLiteral("com.corvel.vantor.system.website.vtPlugin");

// One built-in category: the icon's resource path and the plugin folders whose actions it gathers,
// in display order. The folder list must not be empty, because its first entry is used to find the
// category's name.
struct CategoryRow
{
    const char* icon;
    QStringList folders;
};

// The built-in categories in their fixed order; the first one takes the edition's own category name, the others the
// name of their first folder's category.
QList<CategoryRow> builtInCategories(bool withBrightness)
{
    QStringList product {QStringLiteral("com.corvel.vantor.profile.openchild.vtPlugin"),
        QStringLiteral("com.corvel.vantor.profile.rotate.vtPlugin"), QStringLiteral("com.corvel.vantor.page.vtPlugin")};
    // Added at the end, so editions with and without the brightness action show the other product
    // actions in the same order.
    if (withBrightness)
        product.append(QStringLiteral("com.corvel.vantor.device.brightness.vtPlugin"));
    return {
        {":/images/CategoryIcon/vantor.png", product},
        {":/images/CategoryIcon/system.png",
            {kToolboxFolder, QStringLiteral("com.corvel.vantor.system.hotkey.vtPlugin"),
                QStringLiteral("com.corvel.vantor.system.hotkeySwitch.vtPlugin"),
                QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup.vtPlugin"),
                QStringLiteral("com.corvel.vantor.system.super.hotkey.vtPlugin"),
                QStringLiteral("com.corvel.vantor.mouse.event.vtPlugin"),
                QStringLiteral("com.corvel.vantor.system.open.vtPlugin"),
                QStringLiteral("com.corvel.vantor.system.text.vtPlugin"),
                QStringLiteral("com.corvel.vantor.system.password.vtPlugin")}},
        {":/images/CategoryIcon/soundboard.png", {QStringLiteral("com.corvel.vantor.soundboard.vtPlugin")}},
        {":/images/CategoryIcon/touchbar.png", {QStringLiteral("com.corvel.vantor.touchbar.vtPlugin")}},
        {":/images/CategoryIcon/multiAction.png", {QStringLiteral("com.corvel.vantor.multiactions.vtPlugin")}},
        {":/images/CategoryIcon/obsstudio.png", {QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin")}},
        {":/images/CategoryIcon/network.png", {QStringLiteral("com.corvel.vantor.network.vtPlugin")}},
        {":/images/CategoryIcon/plainText.png", {QStringLiteral("com.corvel.vantor.plain.text.vtPlugin")}},
    };
}

using vt::actions::ActionFlag;
using vt::actions::ActionKind;
using vt::actions::CatalogueOffer;

// The catalogue lists only the actions the registry names whole, not the other members of a family.
CatalogueOffer offerOf(const QString& uuid)
{
    // Without an exact entry the offer is None, which leaves the action's row without a model
    // list.
    const vt::actions::ActionEntry* entry = vt::actions::exactEntryOf(uuid);
    return entry ? entry->offer : CatalogueOffer::None;
}

// An action with this flag gets no row at all. That differs from VisibleInActionsList being false,
// which makes a row but keeps it hidden.
bool isSkippedQuickTool(const QString& uuid)
{
    const vt::actions::ActionEntry* entry = vt::actions::exactEntryOf(uuid);
    return entry && entry->flags.testFlag(ActionFlag::HiddenInCatalogue);
}

// The list is taken by value, so the caller's list is unchanged. Keys that are not in it are
// ignored, and a key given once removes one occurrence.
QStringList without(QStringList list, const QStringList& keys)
{
    for (const QString& key : keys)
        list.removeOne(key);
    return list;
}

// A flag of an action entry, read as a placed action reads it: present, it counts only when it is JSON true.
bool flag(const QJsonObject& entry, const char* key, bool missing)
{
    // An absent key gives the value of missing. A key that is present with 1 or "true" gives
    // false, since toBool() does not convert other JSON types.
    const QJsonValue value = entry.value(QLatin1String(key));
    return value.isUndefined() ? missing : value.toBool(false);
}

// Rounds to the nearest pixel, with halves going away from zero: 10.5 becomes 11 and -10.5 becomes
// -11. Press and move positions both pass through here, so the drag distance compares like with
// like.
QPoint roundedPosition(const QPointF& position)
{
    return QPoint(int(std::lround(position.x())), int(std::lround(position.y())));
}

} // namespace

// The model families must be read before loadPrivatePlugins(), which builds the rows' model lists
// from them. The constructor does not filter, so rows keep the visibility they were loaded with
// until the first call of filter().
VTActionTreeWidget::VTActionTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    const EditionCatalogue& editions = EditionCatalogue::instance();
    const QJsonObject colors = editions.object(edition, QStringLiteral("actionTreeColors"));
    const QColor categoryColor(colors.value(QLatin1String("category")).toString());
    const QColor catalogueColor(colors.value(QLatin1String("catalogue")).toString());
    QFile sheet(editions.styleSheet(QStringLiteral("ActionTreeWidget"), edition));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // Set before the rows are made, because their size hints copy width() at that moment.
    setFixedWidth(260);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIndentation(0);

    setItemDelegate(new VTActionTreeWidgetItemDelegate(categoryColor, catalogueColor, this));

    // Drags are started by hand from the viewport's mouse events, so the view's own drag support stays off.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    viewport()->setMouseTracking(true);
    // Without the filter, eventFilter() would not see the viewport's mouse events, and expanding
    // by click, dragging and the right-click menu would stop working.
    viewport()->installEventFilter(this);

    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    m_family1 = catalogue.modelList(QStringLiteral("actionFamily1"));
    m_family2 = catalogue.modelList(QStringLiteral("actionFamily2"));
    m_family3 = catalogue.modelList(QStringLiteral("actionFamily3"));
    m_family4 = catalogue.modelList(QStringLiteral("actionFamily4"));
    m_family5 = catalogue.modelList(QStringLiteral("actionFamily5"));
    // The fifth family is left out, so the offers built on the combined list do not include its
    // models by way of this sum; they need CatalogueOffer::Family5.
    m_combinedModels = m_family1 + m_family2 + m_family3 + m_family4;

    loadPrivatePlugins();
    loadThirdPartyPlugins();
}

// Goes from the executable's folder to its parent and from there to Resources/plugins.
// refreshPluginRows() compares a holder folder with this path to tell built-in plugins from
// installed ones.
QString VTActionTreeWidget::privatePluginsFolder()
{
    return QDir::toNativeSeparators(
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath()
        + QStringLiteral("/Resources/plugins"));
}

// The item belongs to the caller until it is added to the tree. IsCategoryRole is what the mouse
// code uses to tell the two kinds of row apart. ExpandedRole repeats the view's expanded state, so
// code that expands or collapses a category has to set both.
QTreeWidgetItem* VTActionTreeWidget::makeCategoryItem(const QString& iconPath, const QString& name) const
{
    auto* item = new QTreeWidgetItem(0);
    item->setData(0, Qt::SizeHintRole, QSize(width(), 50));
    item->setData(0, IsCategoryRole, true);
    item->setData(0, IconPathRole, iconPath);
    item->setData(0, DisplayNameRole, name);
    // The delegate paints the name; assistive technology reads it from here.
    item->setData(0, Qt::AccessibleTextRole, name);
    item->setData(0, ExpandedRole, false);
    return item;
}

// Name and tooltip come from the language file under the action's UUID, and from the manifest
// entry when the translation is empty. The roles set here are what filtering, dragging and
// uninstalling later read. ModelKeysRole is not among them: the callers set it, because built-in
// and installed plugins get their models from different sources.
QTreeWidgetItem* VTActionTreeWidget::makeActionItem(const QJsonObject& action, const QJsonObject& manifest,
    const QString& holderFolder, const QString& folderName, const QString& languageFile) const
{
    const QString uuid = action.value(QLatin1String("UUID")).toString();
    QString name = Utilities::getActionTranslatedText(languageFile, uuid, QStringLiteral("Name"));
    if (name.isEmpty())
        name = action.value(QLatin1String("Name")).toString();
    QString tooltip = Utilities::getActionTranslatedText(languageFile, uuid, QStringLiteral("Tooltip"));
    if (tooltip.isEmpty())
        tooltip = action.value(QLatin1String("Tooltip")).toString();

    auto* item = new QTreeWidgetItem(0);
    item->setData(0, Qt::SizeHintRole, QSize(width(), 40));
    item->setData(0, IsCategoryRole, false);
    item->setData(0, IconPathRole,
        QDir::toNativeSeparators(holderFolder + QLatin1Char('/') + folderName + QLatin1Char('/')
            + action.value(QLatin1String("Icon")).toString()));
    item->setData(0, DisplayNameRole, name);
    item->setData(0, Qt::AccessibleTextRole, name);
    item->setData(0, ActionDataRole, action);
    item->setData(0, PluginManifestRole, manifest);
    item->setData(0, PluginDirPathRole, holderFolder);
    item->setData(0, PluginNameRole, folderName);
    item->setData(0, Qt::ToolTipRole, tooltip);
    return item;
}

void VTActionTreeWidget::loadPrivatePlugins()
{
    if (m_privatePluginsLoaded)
        return;
    // Set before loading, so that a second call returns at once and does not add the built-in
    // categories twice.
    m_privatePluginsLoaded = true;

    const QString pluginsFolder = privatePluginsFolder();
    QHash<QString, QJsonObject> manifests = privateManifests();
    const QString editionCategory = VTCoreConfiguration::getCategory();
    const QString edition = VTCoreConfiguration::getSoftwareUUID();

    const QList<CategoryRow> rows
        = builtInCategories(EditionCatalogue::instance().flag(edition, QStringLiteral("brightnessAction")));
    for (int i = 0; i < rows.size(); ++i) {
        const CategoryRow& row = rows.at(i);
        // The first row takes the edition's own category name; its folders play no part in naming
        // it.
        const QString name = i == 0
            ? editionCategory
            : PluginCategories::getPluginCategory(row.folders.first(), pluginsFolder, editionCategory, edition);
        QTreeWidgetItem* category = makeCategoryItem(QString::fromLatin1(row.icon), name);
        // The category joins the tree before its rows are added, because hiding a row works once
        // the row belongs to a view.
        addTopLevelItem(category);
        for (const QString& folder : row.folders)
            loadPrivatePluginActions(category, manifests, pluginsFolder, folder);
    }
}

void VTActionTreeWidget::loadPrivatePluginActions(QTreeWidgetItem* categoryItem, QHash<QString, QJsonObject>& manifests,
    const QString& pluginsFolder, const QString& folderName)
{
    const auto found = manifests.constFind(folderName);
    if (found == manifests.constEnd())
        return;
    const QJsonObject& manifest = found.value();
    // A manifest that does not declare PrivateAPI as true contributes nothing, even when its
    // folder is in the built-in list.
    if (!manifest.value(QLatin1String("PrivateAPI")).toBool(false))
        return;
    const QString languageFile
        = Utilities::getTranslatedFilePath(VTCoreConfiguration::getSoftwareUUID(), pluginsFolder, folderName);

    const QJsonArray actions = manifest.value(QLatin1String("Actions")).toArray();
    for (const QJsonValue& value : actions) {
        const QJsonObject action = value.toObject();
        const QString uuid = action.value(QLatin1String("UUID")).toString();
        if (isSkippedQuickTool(uuid))
            continue;
        QTreeWidgetItem* item = makeActionItem(action, manifest, pluginsFolder, folderName, languageFile);
        // When there is no offer the role stays unset and reads back as an empty list. passes()
        // accepts an empty list for rows from the user plugins folder, so a built-in row without
        // an offer is filtered out.
        QStringList modelKeys;
        if (privateActionModelKeys(uuid, categoryItem, &modelKeys))
            item->setData(0, ModelKeysRole, modelKeys);
        categoryItem->addChild(item);
        // Has to follow addChild(), since setHidden() has no effect on an item that is not in a
        // tree yet.
        item->setHidden(!flag(action, "VisibleInActionsList", true));
    }
}

// Turns an action's registry offer into the models it is shown for. False means that there is no
// offer and modelKeys is left untouched. True means that the list was set, and it may be empty.
bool VTActionTreeWidget::privateActionModelKeys(
    const QString& uuid, const QTreeWidgetItem* categoryItem, QStringList* modelKeys) const
{
    const CatalogueOffer offer = offerOf(uuid);
    if (offer == CatalogueOffer::None)
        return false;
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    const auto group = [&catalogue](const char* name) { return catalogue.modelList(QString::fromLatin1(name)); };
    // The whole second family plus the third without the excluded models. If the third were A, B
    // and C with B excluded, A and C would be added.
    const QStringList quickControl = m_family2 + without(m_family3, group("quickControlExcluded"));
    switch (offer) {
    case CatalogueOffer::Combined:
        *modelKeys = m_combinedModels;
        break;
    case CatalogueOffer::CombinedWithoutSoundboard:
        *modelKeys = without(m_combinedModels, group("soundboardExcluded"));
        break;
    case CatalogueOffer::CombinedWithoutObsStudio:
        *modelKeys = without(m_combinedModels, group("obsStudioExcluded"));
        break;
    case CatalogueOffer::CombinedWithoutVmix:
        *modelKeys = without(m_combinedModels, group("vmixExcluded"));
        break;
    case CatalogueOffer::CombinedWithoutYoutube:
        *modelKeys = without(m_combinedModels, group("youtubeExcluded"));
        break;
    case CatalogueOffer::TouchBarGroup:
        *modelKeys = without(m_combinedModels, group("touchBarExcluded"));
        break;
    case CatalogueOffer::Family2:
        *modelKeys = m_family2;
        break;
    case CatalogueOffer::QuickControlGroup:
        *modelKeys = quickControl;
        break;
    // The result depends on the category the row is going into, not just on the action. The
    // category's stored name is compared with a name computed from the same arguments
    // loadPrivatePlugins() uses, so both places must keep passing the same ones.
    case CatalogueOffer::Microphone: {
        const QString toolbox = PluginCategories::getPluginCategory(kToolboxFolder, privatePluginsFolder(),
            VTCoreConfiguration::getCategory(), VTCoreConfiguration::getSoftwareUUID());
        const bool inToolbox = categoryItem && categoryItem->data(0, DisplayNameRole).toString() == toolbox;
        *modelKeys = inToolbox ? group("volumeKnobModels") : quickControl;
        break;
    }
    case CatalogueOffer::VolumeKnob:
        *modelKeys = group("volumeKnobModels");
        break;
    case CatalogueOffer::Family4:
        *modelKeys = m_family4;
        break;
    case CatalogueOffer::Family5:
        *modelKeys = m_family5;
        break;
    case CatalogueOffer::Udp:
        *modelKeys = group("udpModels");
        break;
    case CatalogueOffer::Brightness:
        *modelKeys = Utilities::getSupportAdjustBrightnessDevices();
        break;
    // Unlike None this returns true with an empty list, so the role is set. The filter treats the
    // two alike for built-in rows.
    case CatalogueOffer::Nowhere:
        modelKeys->clear();
        break;
    case CatalogueOffer::None:
        return false;
    }
    return true;
}

void VTActionTreeWidget::loadThirdPartyPlugins()
{
    const QString holderFolder = Utilities::getVantorPluginsPath();
    const QList<QPair<QString, QJsonObject>> plugins = installedPlugins();
    for (const auto& plugin : plugins) {
        // Entries with another folder ending or with an empty manifest are passed over without a
        // message; loadPlugin() does log an unreadable manifest.
        if (plugin.first.endsWith(kPluginSuffix) && !plugin.second.isEmpty())
            loadThirdPartyPluginActions(plugin.second, holderFolder, plugin.first);
    }
}

QString VTActionTreeWidget::customCategoryName() const
{
    return LanguageUtilities::instance()->getTranslation(QStringLiteral("Custom"), QStringLiteral("自定义"));
}

// The shared category has no mark of its own: it is the first top-level item whose display name
// equals the current translation of "Custom". Null means that no item bears that name.
QTreeWidgetItem* VTActionTreeWidget::customCategory() const
{
    const QString name = customCategoryName();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->data(0, DisplayNameRole).toString() == name)
            return topLevelItem(i);
    }
    return nullptr;
}

// The translated category wins over the manifest's. An empty result means that the plugin names no
// category, which sends its rows to the shared one.
QString VTActionTreeWidget::pluginCategoryText(const QJsonObject& manifest, const QString& languageFile) const
{
    const QString translated
        = Utilities::getPluginOrLocalizationTranslatedText(languageFile, QStringLiteral("Category"));
    return translated.isEmpty() ? manifest.value(QLatin1String("Category")).toString() : translated;
}

void VTActionTreeWidget::appendPluginActions(QTreeWidgetItem* category, const QJsonObject& manifest,
    const QString& holderFolder, const QString& folderName, const QString& languageFile)
{
    // Fetched once and given to all rows of the plugin. For rows in the user plugins folder an
    // empty list means every model, so it does not hide them.
    const QStringList devices = storeCacheDevices(folderName);
    const QJsonArray actions = manifest.value(QLatin1String("Actions")).toArray();
    for (const QJsonValue& value : actions) {
        const QJsonObject action = value.toObject();
        QTreeWidgetItem* item = makeActionItem(action, manifest, holderFolder, folderName, languageFile);
        item->setData(0, ModelKeysRole, devices);
        category->addChild(item);
        item->setHidden(!flag(action, "VisibleInActionsList", true));
    }
}

QTreeWidgetItem* VTActionTreeWidget::pluginCategoryFor(
    const QJsonObject& manifest, const QString& holderFolder, const QString& folderName, const QString& languageFile)
{
    const QString editionCategory = VTCoreConfiguration::getCategory();
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    // A plugin that names a category gets a new top-level item here, even if another category
    // already has that name. The others share one item, which is created when the first of them
    // arrives.
    if (!pluginCategoryText(manifest, languageFile).isEmpty()) {
        QTreeWidgetItem* category
            = makeCategoryItem(QDir::toNativeSeparators(holderFolder + QLatin1Char('/') + folderName + QLatin1Char('/')
                                   + manifest.value(QLatin1String("CategoryIcon")).toString()),
                PluginCategories::getPluginCategory(folderName, holderFolder, editionCategory, edition));
        addTopLevelItem(category);
        return category;
    }
    if (QTreeWidgetItem* custom = customCategory())
        return custom;
    // customCategory() finds this item again by its display name, so the name given here has to
    // agree with customCategoryName() for later plugins to join it.
    QTreeWidgetItem* custom = makeCategoryItem(QStringLiteral(":/images/CategoryIcon/customplugin.png"),
        PluginCategories::getPluginCategory(folderName, holderFolder, editionCategory, edition));
    addTopLevelItem(custom);
    return custom;
}

void VTActionTreeWidget::loadThirdPartyPluginActions(
    const QJsonObject& manifest, const QString& holderFolder, const QString& folderName)
{
    const QString languageFile
        = Utilities::getTranslatedFilePath(VTCoreConfiguration::getSoftwareUUID(), holderFolder, folderName);
    QTreeWidgetItem* category = pluginCategoryFor(manifest, holderFolder, folderName, languageFile);
    appendPluginActions(category, manifest, holderFolder, folderName, languageFile);
}

// Adds a plugin that has no rows yet; it does not look for existing ones, so callers try
// refreshPluginRows() first. With a wrong ending, a missing path or an unreadable manifest it
// returns without sending the install signal.
void VTActionTreeWidget::loadPlugin(const QString& folderName, const QString& holderFolder)
{
    if (!folderName.endsWith(kPluginSuffix))
        return;
    const QString path = QDir::toNativeSeparators(holderFolder + QLatin1Char('/') + folderName);
    if (!QFileInfo::exists(path))
        return;
    const QPair<QString, QJsonObject> loaded = loadPluginFolder(path);
    if (loaded.second.isEmpty()) {
        qWarning().noquote() << "The plugin's manifest can not be read, so it gets no catalogue entries:" << path;
        return;
    }
    // The folder name used for the rows is the one the plugin manager returns. The rows must exist
    // before filter(), which decides whether they show on the current device.
    loadThirdPartyPluginActions(loaded.second, holderFolder, loaded.first);
    filter();
    Q_EMIT sigInstallPlugin(folderName, holderFolder);
}

// Brings the model lists of a plugin's rows up to date with the store cache and returns the
// category that holds them, or null when the plugin has no rows. The search ends after the first
// category with a match. Visibility does not change until the caller runs filter().
QTreeWidgetItem* VTActionTreeWidget::refreshPluginRows(const QString& folderName, const QString& holderFolder)
{
    // Both sides are converted to native separators before they are compared, so a path written
    // with the other kind of slash still matches.
    const QString holder = QDir::toNativeSeparators(holderFolder);
    const bool builtIn = holder == QDir::toNativeSeparators(privatePluginsFolder());
    const QString modelKey = Utilities::getCurrentDevice();
    const QStringList devices = storeCacheDevices(folderName);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = topLevelItem(i);
        bool found = false;
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* action = category->child(j);
            if (action->data(0, PluginNameRole).toString() != folderName
                || QDir::toNativeSeparators(action->data(0, PluginDirPathRole).toString()) != holder)
                continue;
            found = true;
            if (!builtIn) {
                action->setData(0, ModelKeysRole, devices);
                continue;
            }
            // A built-in plugin keeps its fixed offer for every other model: the store cache's list only switches
            // it on or off for the model whose setting changed, the current device.
            QStringList offered = action->data(0, ModelKeysRole).toStringList();
            // With the current device A and an offer of B, a cache list containing A gives B and
            // A. A cache list without A would take A out again and leave B.
            if (devices.contains(modelKey) && !offered.contains(modelKey))
                offered.append(modelKey);
            else if (!devices.contains(modelKey))
                offered.removeAll(modelKey);
            action->setData(0, ModelKeysRole, offered);
        }
        if (found)
            return category;
    }
    return nullptr;
}

void VTActionTreeWidget::requestShowPlugin(const QString& folderName, const QString& holderFolder)
{
    if (!folderName.endsWith(kPluginSuffix)) {
        filter();
        Q_EMIT sigInstallPlugin(folderName, holderFolder);
        return;
    }
    // Rows that exist are refreshed and shown again instead of being added twice. When there are
    // none, loadPlugin() does the filtering and sends the signal itself, so neither is repeated
    // after that call.
    if (refreshPluginRows(folderName, holderFolder)) {
        filter();
        Q_EMIT sigInstallPlugin(folderName, holderFolder);
        return;
    }
    loadPlugin(folderName, holderFolder);
}

void VTActionTreeWidget::requestHidePlugin(const QString& folderName, const QString& holderFolder)
{
    // The rows stay in the tree with a new model list, so that a later show request finds them.
    // The false in the signal marks this as switching off; requestUninstallPlugin() sends true.
    if (folderName.endsWith(kPluginSuffix))
        refreshPluginRows(folderName, holderFolder);
    filter();
    Q_EMIT sigUninstallPlugin(folderName, holderFolder, false);
}

void VTActionTreeWidget::onUpdateActionList(const QString& folderName, const QString& holderFolder, bool enabled)
{
    if (enabled)
        requestShowPlugin(folderName, holderFolder);
    else
        requestHidePlugin(folderName, holderFolder);
}

// Replaces a plugin's rows with those of its current manifest. Without existing rows it becomes a
// load. In the shared category the old rows go and the plugin is placed anew; in a category of its
// own the item stays, keeping its position and expanded state, and its contents are replaced.
void VTActionTreeWidget::requestUpdatePlugin(const QString& folderName, const QString& holderFolder)
{
    if (!folderName.endsWith(kPluginSuffix)) {
        filter();
        Q_EMIT sigInstallPlugin(folderName, holderFolder);
        return;
    }
    QTreeWidgetItem* category = refreshPluginRows(folderName, holderFolder);
    if (!category) {
        loadPlugin(folderName, holderFolder);
        return;
    }
    const QJsonObject manifest = installedPluginManifest(folderName);
    const QString languageFile
        = Utilities::getTranslatedFilePath(VTCoreConfiguration::getSoftwareUUID(), holderFolder, folderName);
    const QString holder = QDir::toNativeSeparators(holderFolder);
    // Folder name and holder folder together identify a plugin, since two holder folders may
    // contain folders with the same name.
    const auto isPluginRow = [&](const QTreeWidgetItem* action) {
        return action->data(0, PluginNameRole).toString() == folderName
            && QDir::toNativeSeparators(action->data(0, PluginDirPathRole).toString()) == holder;
    };

    if (category == customCategory()) {
        // The shared category holds other plugins' rows too: only this plugin's rows go, and when the plugin now
        // names a category of its own, its new rows move there.
        for (int j = category->childCount() - 1; j >= 0; --j) {
            // Going from the last row to the first keeps the indexes still to be visited valid
            // after a row is taken out. takeChild() just detaches the row, so it has to be deleted
            // here.
            if (isPluginRow(category->child(j)))
                delete category->takeChild(j);
        }
        loadThirdPartyPluginActions(manifest, holderFolder, folderName);
    } else {
        // When the new manifest names no category, the item keeps its old icon and name and just
        // its rows are replaced.
        if (!pluginCategoryText(manifest, languageFile).isEmpty()) {
            category->setData(0, IconPathRole,
                QDir::toNativeSeparators(holderFolder + QLatin1Char('/') + folderName + QLatin1Char('/')
                    + manifest.value(QLatin1String("CategoryIcon")).toString()));
            const QString categoryName = PluginCategories::getPluginCategory(
                folderName, holderFolder, VTCoreConfiguration::getCategory(), VTCoreConfiguration::getSoftwareUUID());
            category->setData(0, DisplayNameRole, categoryName);
            category->setData(0, Qt::AccessibleTextRole, categoryName);
        }
        // takeChildren() passes ownership to the caller. The rows are freed before the new ones
        // are added, so old and new never stand side by side.
        qDeleteAll(category->takeChildren());
        appendPluginActions(category, manifest, holderFolder, folderName, languageFile);
    }
    filter();
    Q_EMIT sigInstallPlugin(folderName, holderFolder);
}

// ---- filtering ----

void VTActionTreeWidget::onSearchContentChanged(const QString& text)
{
    m_searchText = text;
    filter();
}

void VTActionTreeWidget::onCancelSearch()
{
    m_searchText.clear();
    filter();
}

void VTActionTreeWidget::setCurrentController(const QString& controller)
{
    m_currentController = controller;
    filter();
}

void VTActionTreeWidget::onMulticationsSetup()
{
    m_multiActionSetup = true;
    filter();
}

void VTActionTreeWidget::onKnobOperatingGroupActionSetup()
{
    // Both flags are needed: passes() looks at the knob-group flag after it has found the
    // multi-action flag set.
    m_multiActionSetup = true;
    m_knobGroupSetup = true;
    filter();
}

void VTActionTreeWidget::onNormalSetup()
{
    m_multiActionSetup = false;
    m_knobGroupSetup = false;
    filter();
}

// Recomputes the visibility of the tree for the current device. It has to run after a change to
// the search text, the controller, the setup mode, the rows or their model lists.
void VTActionTreeWidget::filter()
{
    updatePluginsDisplay(Utilities::getCurrentDevice());
}

// Tests run from the general to the special: the action's own visibility flag, the model, the
// search text, the controller and finally the setup mode. A row has to pass them all. The test
// value says how its category is being treated: Normal, Search, or Custom for the shared category.
bool VTActionTreeWidget::passes(
    const QTreeWidgetItem* action, RowTest test, const QString& modelKey, const QString& userPluginsFolder) const
{
    const QJsonObject entry = action->data(0, ActionDataRole).toJsonObject();
    if (!flag(entry, "VisibleInActionsList", true))
        return false;

    const QStringList modelKeys = action->data(0, ModelKeysRole).toStringList();
    // With a list of A, a row is offered on A and not on B. An empty list offers it everywhere if
    // the row comes from the user plugins folder, and nowhere if it is built in.
    const bool offered = modelKeys.contains(modelKey)
        || (modelKeys.isEmpty() && action->data(0, PluginDirPathRole).toString() == userPluginsFolder);
    if (!offered)
        return false;

    // contains() is case-sensitive by default, so searching for "text" does not find "Text".
    if (test == RowTest::Search && !action->data(0, DisplayNameRole).toString().contains(m_searchText))
        return false;

    if (!vt::actions::isOfferedOn(entry.value(QLatin1String("Controllers")).toArray(), m_currentController))
        return false;

    // An entry with neither key counts as usable both alone and inside a multi-action. One with
    // OnlySupportedInMultiActions true is hidden in normal setup and shown in multi-action setup,
    // whatever the other flag says.
    const bool supported = flag(entry, "SupportedInMultiActions", true);
    const bool onlyInMultiActions = flag(entry, "OnlySupportedInMultiActions", false);
    if (!m_multiActionSetup)
        return !onlyInMultiActions;
    // For a search in multi-action setup the two flags decide alone; the exclusions by kind below
    // apply to the other two tests.
    if (test == RowTest::Search)
        return supported || onlyInMultiActions;
    const QString uuid = entry.value(QLatin1String("UUID")).toString();
    if (vt::actions::isKind(uuid, ActionKind::HotkeySwitch)
        || vt::actions::isKind(uuid, ActionKind::KnobOperatingGroup))
        return false;
    if (test == RowTest::Normal) {
        // While a knob group is set up, a category under the Normal test offers just the action
        // with the plain hotkey identifier. Rows in the shared category use the Custom test and
        // skip this step.
        if (m_knobGroupSetup)
            return uuid == vt::actions::identifierOf(ActionKind::Hotkey);
        if (vt::actions::isKind(uuid, ActionKind::PageChange))
            return false;
    }
    return supported || onlyInMultiActions;
}

// Goes through the categories, chooses a test for each and hides those left without a visible row.
// A category whose own name matches the search is shown at once, and its rows are not tested in
// that pass.
void VTActionTreeWidget::updatePluginsDisplay(const QString& modelKey)
{
    const QString userPluginsFolder = Utilities::getVantorPluginsPath();
    const QString custom = customCategoryName();
    bool repaint = false;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = topLevelItem(i);
        const QString name = category->data(0, DisplayNameRole).toString();
        RowTest test = RowTest::Normal;
        if (!m_searchText.isEmpty()) {
            if (name.contains(m_searchText)) {
                category->setHidden(false);
                continue;
            }
            test = RowTest::Search;
        } else if (name == custom) {
            test = RowTest::Custom;
        }

        // One visible row is enough to keep the category; with none, it is hidden along with its
        // rows.
        bool anyShown = false;
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* action = category->child(j);
            const bool shown = passes(action, test, modelKey, userPluginsFolder);
            action->setHidden(!shown);
            anyShown = anyShown || shown;
        }
        category->setHidden(!anyShown);
        // A search hit inside a collapsed category would stay out of sight, so the category is
        // opened. Ending the search does not collapse it again.
        if (anyShown && test == RowTest::Search && !category->isExpanded()) {
            category->setExpanded(true);
            category->setData(0, ExpandedRole, true);
            repaint = true;
        }
    }
    if (repaint)
        viewport()->update();
    // Has to come last, because the banner depends on how many categories this pass left visible.
    updateSearchFailureBanner();
}

void VTActionTreeWidget::updateSearchFailureBanner()
{
    // Created on first use and owned by the tree as its child; later calls reuse it.
    if (!m_searchFailureBanner)
        m_searchFailureBanner = new QLabel(this);
    QLabel* banner = m_searchFailureBanner;
    banner->setFixedWidth(width());
    banner->setStyleSheet(QStringLiteral("QLabel { background-color: rgb(165, 45, 45); font-size: 16px; }"));
    banner->setAlignment(Qt::AlignCenter);

    int visibleCategories = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (!topLevelItem(i)->isHidden())
            ++visibleCategories;
    }
    if (!EditionCatalogue::instance().flag(
            VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("searchFailureBanner")))
        return;
    // The banner needs both an active search and no visible category, so a tree that is empty for
    // other reasons does not show it.
    if (visibleCategories > 0 || m_searchText.isEmpty()) {
        banner->hide();
        return;
    }
    banner->setText(LanguageUtilities::instance()->getTranslation(
        QStringLiteral("SearchFailureWarning"), QStringLiteral("您正在使用搜索\n没有找到匹配的应用")));
    banner->show();
}

// ---- mouse handling and the drag source ----

bool VTActionTreeWidget::containsItem(const QTreeWidgetItem* item) const
{
    // The pointer is compared and not followed, which is why callers can ask about a row that may
    // have been deleted meanwhile. The two levels checked are the whole depth of the tree.
    if (!item)
        return false;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = topLevelItem(i);
        if (category == item || category->indexOfChild(const_cast<QTreeWidgetItem*>(item)) >= 0)
            return true;
    }
    return false;
}

// Forgets the pressed row together with its position and rectangle, so that a later move cannot
// start a drag from old values.
void VTActionTreeWidget::clearDragArm()
{
    m_dragArmed = false;
    m_pressPosition = QPoint(0, 0);
    m_armedItem = nullptr;
    m_armedRect = QRect();
}

bool VTActionTreeWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Events are observed and then handed on: the final return also goes to the base class, so the
    // view still does its own handling.
    if (watched != viewport())
        return QAbstractItemView::eventFilter(watched, event);

    // A double click arrives as a second press followed by the double-click event, so the press alone does the work:
    // a double click on a category toggles it twice and leaves it as it was.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = roundedPosition(mouse->position());
        QTreeWidgetItem* item = itemAt(position);
        if (!item)
            break;
        const bool category = item->data(0, IsCategoryRole).toBool();
        if (mouse->button() == Qt::RightButton) {
            if (!category) {
                // The menu opens from the event loop after this press has been handled, because
                // its own nested loop would otherwise run inside the event filter.
                QTimer::singleShot(0, this, [this, item] {
                    // The row may have gone while the event loop turned.
                    if (containsItem(item))
                        showRightClickMenu(item, QCursor::pos());
                });
            }
        } else if (mouse->button() == Qt::LeftButton) {
            if (category) {
                const bool expanded = !item->isExpanded();
                item->setExpanded(expanded);
                item->setData(0, ExpandedRole, expanded);
                viewport()->update();
            } else {
                // Pressing just prepares a drag; it starts in the move branch once the pointer has
                // travelled far enough. The row's rectangle is kept for the drag picture.
                m_dragArmed = true;
                m_pressPosition = position;
                m_armedItem = item;
                m_armedRect = visualRect(indexAt(position));
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        clearDragArm();
        break;
    case QEvent::MouseMove: {
        if (!m_dragArmed || !m_armedItem)
            break;
        // A plugin may have been updated or removed between press and move. This check must come
        // before the first use of m_armedItem, which could point to a deleted row.
        if (!containsItem(m_armedItem)) {
            clearDragArm();
            break;
        }
        if (m_armedItem->data(0, IsCategoryRole).toBool())
            break;
        const QPoint position = roundedPosition(static_cast<QMouseEvent*>(event)->position());
        // The distance is the sum of the horizontal and vertical parts: 3 across and 4 down count
        // as 7. Small movements during a click therefore do not start a drag.
        if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            break;
        startDrag();
        // Cleared once the drag has run, because the release that ends it may not pass through
        // this filter. A row left armed would start another drag on the next move.
        clearDragArm();
        break;
    }
    default:
        break;
    }
    return QAbstractItemView::eventFilter(watched, event);
}

// Needs an armed row, which the move branch has checked. The record is built from the row's roles,
// so a drop target gets the action, manifest and folder without access to the tree.
void VTActionTreeWidget::startDrag()
{
    QMimeData* record = VTActionDragRecord::create(m_armedItem->data(0, ActionDataRole).toJsonObject(),
        m_armedItem->data(0, PluginManifestRole).toJsonObject(), m_armedItem->data(0, PluginDirPathRole).toString(),
        m_armedItem->data(0, PluginNameRole).toString());
    const QPixmap picture = grab(m_armedRect);
    // The middle of the picture sits under the pointer: a picture of 260 by 40 gives 130, 20.
    const QPoint hotSpot(picture.width() / 2, picture.height() / 2);
    // A runner, when set, takes the place of the real drag and receives the record. Otherwise
    // QDrag takes ownership of the record in setMimeData().
    if (m_dragRunner) {
        m_dragRunner(record, picture, hotSpot);
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(record);
    drag->setPixmap(picture);
    drag->setHotSpot(hotSpot);
    // Does not return until the drag ends, and events are processed meanwhile, so rows may change
    // during this call.
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

// ---- uninstalling a plugin ----

void VTActionTreeWidget::showRightClickMenu(QTreeWidgetItem* item, const QPoint& globalPosition)
{
    if (!item)
        return;
    // The plugin's data is copied out of the row before the menu opens. Nothing after that touches
    // the item, which could be removed while the menu's loop runs.
    PluginData plugin(item->data(0, PluginManifestRole).toJsonObject());
    plugin.folderName = item->data(0, PluginNameRole).toString();
    plugin.holderFolder = item->data(0, PluginDirPathRole).toString();
    // Built-in plugins get no menu, since uninstalling is its one command.
    if (plugin.privateAPI)
        return;

    QMenu menu;
    menu.clear();
    menu.setStyleSheet(QStringLiteral("QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                                      "QMenu::item { color: white; background-color: rgb(71, 71, 71); padding: 6px; }"
                                      "QMenu::item:selected { background-color: rgb(0, 120, 255); }"
                                      "QLabel { color: rgb(120, 120, 120); background-color: rgb(71, 71, 71);"
                                      " padding: 6px 6px 6px 3px; }"
                                      "QMenu::separator { height: 2px; }"));
    auto* caption = new QWidgetAction(&menu);
    // The widget action takes ownership of the label, and the menu owns the action, so both go
    // when the menu leaves scope.
    caption->setDefaultWidget(new QLabel(plugin.name + QLatin1Char(' ') + plugin.version));
    caption->setEnabled(false);
    menu.addAction(caption);
    QAction* uninstall = menu.addAction(
        LanguageUtilities::instance()->getTranslation(QStringLiteral("Uninstall"), QStringLiteral("卸载...")));
    QAction* chosen = m_menuRunner ? m_menuRunner(&menu, globalPosition) : menu.exec(globalPosition);
    // Closing the menu without a choice gives null, which does not equal the uninstall action, so
    // nothing happens.
    if (chosen == uninstall)
        displayConfirmationUninstallPluginWindow(plugin);
}

// Asks first and on Ok sends a signal. Nothing is removed here; rows and folder go when
// requestUninstallPlugin() is called.
void VTActionTreeWidget::displayConfirmationUninstallPluginWindow(const PluginData& plugin)
{
    LanguageUtilities* language = LanguageUtilities::instance();
    const QString title = language->getTranslation(QStringLiteral("UninstallTitle"), QStringLiteral("卸载插件"));
    const QString text
        = language->getTranslation(QStringLiteral("UninstallInfo"), QStringLiteral("确定要卸载插件“%1”？"))
              .arg(plugin.name);
    if (CustomMessageBox::showWarning(language, nullptr, title, text, QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok)
        Q_EMIT sigClickUninstallPlugin(plugin.folderName, plugin.holderFolder);
}

// Removes the plugin's rows, then tells the plugin manager, then deletes the folder, and sends the
// signals last, so that receivers find the tree and the disk already changed.
void VTActionTreeWidget::requestUninstallPlugin(const QString& folderName, const QString& holderFolder)
{
    // Only the folder of a plugin that has rows here is ever deleted, whatever names the store page sends.
    if (!folderName.endsWith(kPluginSuffix))
        return;
    const QString holder = QDir::toNativeSeparators(holderFolder);
    QTreeWidgetItem* category = nullptr;
    QString storedHolder;
    // The loop condition ends the search after the first category with a match, but the inner loop
    // still finishes and takes all the plugin's rows out of it.
    for (int i = 0; i < topLevelItemCount() && !category; ++i) {
        QTreeWidgetItem* candidate = topLevelItem(i);
        for (int j = candidate->childCount() - 1; j >= 0; --j) {
            QTreeWidgetItem* action = candidate->child(j);
            if (flag(action->data(0, PluginManifestRole).toJsonObject(), "PrivateAPI", false)
                || action->data(0, PluginNameRole).toString() != folderName
                || QDir::toNativeSeparators(action->data(0, PluginDirPathRole).toString()) != holder)
                continue;
            // Keeps the holder folder as the row spelled it, since the match ignores the kind of
            // separator, and reads it before the row is deleted.
            storedHolder = action->data(0, PluginDirPathRole).toString();
            delete candidate->takeChild(j);
            category = candidate;
        }
    }
    if (!category)
        return;
    // The row armed for dragging may be one of those just deleted.
    clearDragArm();

    // Told while the folder still exists, so the manager can react before the files go. Without a
    // manager, the rest of the removal goes on.
    if (VTPluginManager* plugins = VTPluginManager::instance())
        plugins->onUninstallPlugin(folderName, storedHolder);
    Utilities::deleteFileOrFolder(QDir::toNativeSeparators(holderFolder + QLatin1Char('/') + folderName));
    // A category of the plugin's own goes with it. The shared one stays for as long as rows of
    // other plugins remain in it.
    if (category != customCategory() || category->childCount() == 0)
        delete takeTopLevelItem(indexOfTopLevelItem(category));
    Q_EMIT sigUpdateVantorStoreDownloadedData(QStringLiteral("plugins"), folderName);
    Q_EMIT sigUninstallPlugin(folderName, holderFolder, true);
}

// ---- the plugin host and the store cache ----

QHash<QString, QJsonObject> VTActionTreeWidget::privateManifests()
{
    // There may be no plugin manager; this and the three functions after it then return empty
    // data, which their callers treat as no plugins or an unreadable manifest.
    VTPluginManager* plugins = VTPluginManager::instance();
    return plugins ? plugins->getPrivatePluginsData() : QHash<QString, QJsonObject>();
}

QList<QPair<QString, QJsonObject>> VTActionTreeWidget::installedPlugins()
{
    VTPluginManager* plugins = VTPluginManager::instance();
    return plugins ? plugins->getThirdPartyPluginsData() : QList<QPair<QString, QJsonObject>>();
}

QPair<QString, QJsonObject> VTActionTreeWidget::loadPluginFolder(const QString& path)
{
    VTPluginManager* plugins = VTPluginManager::instance();
    return plugins ? plugins->loadPlugin(path) : QPair<QString, QJsonObject>();
}

QJsonObject VTActionTreeWidget::installedPluginManifest(const QString& folderName)
{
    VTPluginManager* plugins = VTPluginManager::instance();
    return plugins ? plugins->getThirdPartyPluginData(folderName) : QJsonObject();
}

QStringList VTActionTreeWidget::storeCacheDevices(const QString& folderName)
{
    return VTStoreCacheHandler::getDeviceArrayByPluginName(folderName);
}
