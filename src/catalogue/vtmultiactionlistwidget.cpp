/*
 * Edits the items of one key as list rows. Row n stands for child n of the key's item array, so
 * insertions, removals and moves have to be made on both with matching positions. The key holds
 * the data: its array is read, changed and set back whole. Rows change under a signal blocker
 * where a passing selection would mislead listeners; afterwards the key's selected index is set
 * and sigMultiActionCurrentItemChanged emitted, with -1 and the key's own action when nothing is
 * selected. A knob operation group also stores the index of its driven item.
 */
#include "catalogue/vtmultiactionlistwidget.h"

#include "actions/actionregistry.h"
#include "actions/vtactiondragrecord.h"
#include "appcore/languageutilities.h"
#include "catalogue/multiactionitemdefaults.h"
#include "catalogue/vtmultiactionlistwidgetitemdelegate.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "plugins/plugincategories.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QWidgetAction>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcMultiActionList, "vantor.catalogue.multiaction")

const char kCopyRecordName[] = "vtCopyAction";
// The copied item travels as a dynamic property of the QMimeData object and sets no MIME format,
// so other applications find nothing to paste.
const char kCopyRecordProperty[] = "vtActionData";
const char kHandleIcon[] = ":/images/menu_icon_24.png";
const char kRemovedPluginIcon[] = ":/images/question_icon.png";
const char kKnobGroupHotkeyPicture[] = "Images/RV70_Knob_btn_custom_trigger_hotkey";
// The full-width colon between category and name in a row's text.
const QChar kCategorySeparator(0xFF1A);

const char kMenuStyleSheet[] = R"(
QMenu { background-color: rgb(71, 71, 71); padding: 4px; }
QMenu::item { color: rgb(255, 255, 255); background-color: rgb(71, 71, 71); padding: 6px; }
QMenu::item:selected { background-color: rgb(0, 120, 255); }
QMenu QLabel { color: rgb(120, 120, 120); padding: 6px; }
)";

const char kListStyleSheet[] = R"(
QListWidget { color: rgb(230, 230, 230); background-color: rgb(41, 41, 41); border: none; padding: 0px; }
QScrollBar:vertical { max-width: 10px; background: rgb(41, 41, 41); }
QScrollBar::handle:vertical { min-height: 30px; background: rgb(80, 80, 80); border-radius: 3px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { background: rgb(80, 80, 80); }
)";

QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The state at the record's "State", or an empty object when the index names none.
QJsonObject currentState(const QJsonArray& states, int state)
{
    // Lookups in the empty object give empty strings, which callers take as the cue to fall back
    // to the action's own icon or name.
    return state >= 0 && state < states.size() ? states.at(state).toObject() : QJsonObject();
}

QString joinPath(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

bool isKnobGroup(const VTActionCanvasLabel* key)
{
    return vt::actions::isKind(key->getThisActionUUID(), vt::actions::ActionKind::KnobOperatingGroup);
}

QString pluginFolderOf(const QString& actionUUID)
{
    return VTPluginManager::instance()->findPluginPathByUUID(actionUUID);
}

} // namespace

VTMultiActionListWidget::VTMultiActionListWidget(QWidget* parent)
    : QListWidget(parent)
    , m_menu(new QMenu)
{
    m_menu->clear();
    m_menu->setStyleSheet(QString::fromLatin1(kMenuStyleSheet));

    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Both drags within the list and drops from the catalogue arrive; filterViewportDrag tells
    // them apart by their source.
    setDragDropMode(QAbstractItemView::DragDrop);
    setIconSize(QSize(40, 40));

    QPalette colours = palette();
    // Set for the three groups alike, so the colours stay when the window loses focus or is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(38, 38, 38));
        colours.setColor(group, QPalette::AlternateBase, QColor(38, 38, 38));
        colours.setColor(group, QPalette::Text, QColor(230, 230, 230));
    }
    setPalette(colours);
    setAlternatingRowColors(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QString::fromLatin1(kListStyleSheet));

    installEventFilter(this);
    // Mouse and drag events go to the viewport. This filter is installed last and so runs first,
    // before the list's own handlers see them.
    viewport()->installEventFilter(this);
    setItemDelegate(new VTMultiActionListWidgetItemDelegate(this));
    connect(this, &QListWidget::currentItemChanged, this, &VTMultiActionListWidget::onCurrentItemChanged);
    connect(this, &QListWidget::itemPressed, this, &VTMultiActionListWidget::onItemPressed);
}

VTMultiActionListWidget::~VTMultiActionListWidget()
{
    m_menu->clear();
    // The menu was created without a parent, so nothing else releases it.
    m_menu->deleteLater();
}

// Null when no key is set, when the key has been destroyed, or when the object is of another
// class; callers test before they use it.
VTActionCanvasLabel* VTMultiActionListWidget::editedTile() const
{
    return qobject_cast<VTActionCanvasLabel*>(m_tile.data());
}

void VTMultiActionListWidget::setMultiActionPointer(QObject* tile)
{
    m_tile = tile;
    // The rows go without telling anyone: the editor is being opened or closed, not edited.
    {
        const QSignalBlocker blocker(this);
        clear();
    }
    VTActionCanvasLabel* key = editedTile();
    if (!key)
        return;
    const QString modelKey = key->getCurrentDeviceUUID();
    const QJsonArray children = key->getMultiActionData();
    for (const QJsonValue& value : children) {
        const QJsonObject child = value.toObject();
        QString iconPath;
        QString text;
        QString title;
        rowLooksOf(child, iconPath, text, title);
        const QString uuid = child.value(QLatin1String("UUID")).toString();
        // The row is kept although its plugin is gone: leaving it out would shift the later rows
        // against their children.
        if (VTPluginManager::isPluginRemoved(modelKey, uuid)) {
            iconPath = QString::fromLatin1(kRemovedPluginIcon);
            const QString name = currentState(
                child.value(QLatin1String("States")).toArray(), child.value(QLatin1String("State")).toInt(0))
                                     .value(QLatin1String("Name"))
                                     .toString();
            text = QStringLiteral("%1%2%3").arg(translated("Custom", "自定义"), kCategorySeparator,
                name.isEmpty() ? child.value(QLatin1String("Name")).toString() : name);
        }
        // This silences the list's own signals only; the model is a separate object and still
        // tells the view about the new row.
        const QSignalBlocker blocker(this);
        addCustomItemWidget(child, iconPath, text, title);
    }
    const QSignalBlocker blocker(this);
    // The editor opens on the key itself, with no item selected.
    setCurrentRow(-1);
}

// The saved state comes first: its MultiActionImage before the plugin entry's Icon, its Name
// before the child's. Path and text are built even when a part is empty.
void VTMultiActionListWidget::rowLooksOf(
    const QJsonObject& child, QString& iconPath, QString& text, QString& title) const
{
    const QString uuid = child.value(QLatin1String("UUID")).toString();
    const QString pluginFolder = pluginFolderOf(uuid);
    const QJsonObject entry = VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid);
    const QJsonObject state
        = currentState(child.value(QLatin1String("States")).toArray(), child.value(QLatin1String("State")).toInt(0));
    QString image = state.value(QLatin1String("MultiActionImage")).toString();
    if (image.isEmpty())
        image = entry.value(QLatin1String("Icon")).toString();
    QString name = state.value(QLatin1String("Name")).toString();
    if (name.isEmpty())
        name = child.value(QLatin1String("Name")).toString();
    iconPath = QDir::toNativeSeparators(joinPath(pluginFolder, image));
    text = PluginCategories::getActionCategory(
               pluginFolder, VTCoreConfiguration::getCategory(), VTCoreConfiguration::getSoftwareUUID())
        + kCategorySeparator + name;
    title = state.value(QLatin1String("Title")).toString();
}

// Makes an item from a catalogue record, puts row and child in at the same place and selects it.
// With three items, a drop on row 1 makes the new item row 1 and moves the old one to 2; a drop on
// the empty area makes it row 3.
void VTMultiActionListWidget::addMultiActionItem(const PluginData& plugin, const ActionData& action, QPoint position)
{
    VTActionCanvasLabel* key = editedTile();
    if (!key)
        return;
    ActionData item = action;
    // A new ID for each addition, so the same action can be in the list twice as two items.
    item.actionID = VTProfileManager::instance()->getTheUniqueActionID();
    const QString pluginFolder = joinPath(plugin.holderFolder, plugin.folderName);
    // The category the rows of a reopened editor and a paste show, not the manifest's own word for it: one action has
    // one label however it came into the list. Only a record whose plugin folder is not there names its own.
    const QString category = QFileInfo::exists(pluginFolder) || plugin.category.isEmpty()
        ? PluginCategories::getActionCategory(
            pluginFolder, VTCoreConfiguration::getCategory(), VTCoreConfiguration::getSoftwareUUID())
        : plugin.category;
    // Settings in the dropped record are replaced by the defaults for this action.
    item.settings = MultiActionItemDefaults::settingsFor(item.uuid);

    const QString modelKey = key->getCurrentDeviceUUID();
    if (isKnobGroup(key) && MultiActionItemDefaults::isKnobGroupHotkey(item.uuid)
        && ModelCatalogue::instance().isInModelList(QStringLiteral("knobGroupHotkeyPictureModels"), modelKey)) {
        const QJsonObject picture {{QStringLiteral("Image"), QString::fromLatin1(kKnobGroupHotkeyPicture)}};
        // An entry without states gets the picture as its only state rather than a write past the end.
        if (item.states.isEmpty())
            item.states.append(picture);
        else
            item.states.replace(0, picture);
    }

    // Read after the picture was put in. That state holds nothing but Image, so with state 0 the
    // row falls back to item.icon and item.name.
    const QJsonObject state = currentState(item.states, item.state);
    const QString multiActionImage = state.value(QLatin1String("MultiActionImage")).toString();
    const QString stateName = state.value(QLatin1String("Name")).toString();
    const QString iconPath = joinPath(pluginFolder, multiActionImage.isEmpty() ? item.icon : multiActionImage);
    const QString text = category + kCategorySeparator + (stateName.isEmpty() ? item.name : stateName);
    const QJsonObject child = Utilities::getActionDataObject(item);

    QListWidgetItem* under = itemAt(position);
    // Taken before the insertion: afterwards the row under the pointer is one further down.
    int row = under ? this->row(under) : count();
    if (under) {
        insertCustomItemWidget(row, child, iconPath, text, QString());
        insertMultiActionItemData(row, child);
    } else {
        addCustomItemWidget(child, iconPath, text, QString());
        addMultiActionItemData(child);
        row = count() - 1;
    }
    selectNewItem(row, item.uuid);

    // The stored index is written back unchanged, with a missing or negative one becoming 0, so
    // the first item of an empty group is the driven one.
    if (isKnobGroup(key))
        storeKnobGroupIndex(std::max(key->getThisSettings().value(QLatin1String("Index")).toInt(0), 0), false);
}

// Row and child must be in place already, and the key must not be null.
void VTMultiActionListWidget::selectNewItem(int row, const QString& actionUUID)
{
    VTActionCanvasLabel* key = editedTile();
    setCurrentRow(row);
    // The next two calls name no item, so the key has to know the selected one before they run.
    key->setSelectedItemIndex(row);
    key->willAppear();
    key->titleParametersDidChange();
    // Emitted here because onCurrentItemChanged stays silent for a selected row and onItemPressed
    // needs a mouse press.
    Q_EMIT sigMultiActionCurrentItemChanged(row, actionUUID);
}

// A knob group's "Index" names the item the knob drives; the key's picture follows the item.
void VTMultiActionListWidget::storeKnobGroupIndex(int index, bool restartAnimation)
{
    VTActionCanvasLabel* key = editedTile();
    QJsonObject settings = key->getThisSettings();
    // The rest of the settings is kept, as the object is read, changed in one field and set back.
    settings.insert(QStringLiteral("Index"), index);
    key->setThisSettings(settings);
    if (restartAnimation)
        key->tryToStartMotionGraphMovie();
    else
        key->tryToStopMotionGraphMovie();
    // Comes after the animation was started or stopped, in both cases.
    key->sendThisPixmap();
}

QListWidgetItem* VTMultiActionListWidget::addCustomItemWidget(
    const QJsonObject& child, const QString& iconPath, const QString& text, const QString& title)
{
    return insertCustomItemWidget(count(), child, iconPath, text, title);
}

// Makes the row only. The caller puts the child into the key's array itself, at the same position.
QListWidgetItem* VTMultiActionListWidget::insertCustomItemWidget(
    int row, const QJsonObject& child, const QString& iconPath, const QString& text, const QString& title)
{
    Q_UNUSED(child)
    auto* item = new QListWidgetItem;
    // handleItemDragAndDrop halves kRowHeight to find a row's middle, so rows have to be this
    // tall.
    item->setData(Qt::SizeHintRole, QSize(width(), kRowHeight));
    item->setData(IconPathRole, iconPath);
    item->setData(TextRole, text);
    item->setData(TitleRole, title);
    item->setData(HandleIconRole, QString::fromLatin1(kHandleIcon));
    // The item was created without a list, so it lands at the row asked for; from here the list
    // owns it.
    insertItem(row, item);
    return item;
}

void VTMultiActionListWidget::addMultiActionItemData(const QJsonObject& child)
{
    // The end is taken from the key's array, not from the row count, so it does not matter whether
    // the row was added before.
    if (VTActionCanvasLabel* key = editedTile())
        insertMultiActionItemData(int(key->getMultiActionData().size()), child);
}

void VTMultiActionListWidget::insertMultiActionItemData(int row, const QJsonObject& child)
{
    VTActionCanvasLabel* key = editedTile();
    if (!key)
        return;
    QJsonArray children = key->getMultiActionData();
    // A row out of range is pulled in: row 5 with three children appends at 3, and -1 inserts at
    // 0.
    children.insert(std::clamp(row, 0, int(children.size())), child);
    key->setMultiActionData(children);
}

void VTMultiActionListWidget::removeMultiActionItemData(int row)
{
    VTActionCanvasLabel* key = editedTile();
    if (!key)
        return;
    QJsonArray children = key->getMultiActionData();
    // Unlike an insertion, a removal out of range is dropped, since the nearest child would be the
    // wrong one.
    if (row < 0 || row >= children.size())
        return;
    children.removeAt(row);
    key->setMultiActionData(children);
}

// A row without a child, -1 included, gives the key's own action, the same pair that is emitted
// when the selection is lost.
QString VTMultiActionListWidget::getItemActionUUID(int row) const
{
    VTActionCanvasLabel* key = editedTile();
    if (!key)
        return {};
    const QJsonArray children = key->getMultiActionData();
    if (row < 0 || row >= children.size())
        return key->getThisActionUUID();
    return children.at(row).toObject().value(QLatin1String("UUID")).toString();
}

void VTMultiActionListWidget::setMultiActionTitle(const QString& title, int row)
{
    // item() is null for a row out of range. This changes the shown title only, not the child's
    // saved one.
    if (QListWidgetItem* rowItem = item(row))
        rowItem->setData(TitleRole, title);
}

void VTMultiActionListWidget::onCurrentItemChanged(QListWidgetItem* current, QListWidgetItem* previous)
{
    Q_UNUSED(previous)
    viewport()->update();
    VTActionCanvasLabel* key = editedTile();
    // Reports only the loss of the selection; a newly current row is announced by onItemPressed or
    // selectNewItem.
    if (current || !key)
        return;
    key->setSelectedItemIndex(-1);
    Q_EMIT sigMultiActionCurrentItemChanged(-1, key->getThisActionUUID());
}

// Also runs for a press on the row that is already current, so the same selection can be announced
// again.
void VTMultiActionListWidget::onItemPressed(QListWidgetItem* item)
{
    const int pressed = row(item);
    Q_EMIT sigMultiActionCurrentItemChanged(pressed, getItemActionUUID(pressed));
}

void VTMultiActionListWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // handleItemDragAndDrop looks up the dragged row from this point when the drop arrives.
        m_pressPosition = event->position().toPoint();
        setCurrentItem(itemAt(m_pressPosition));
    }
    QListWidget::mousePressEvent(event);
}

void VTMultiActionListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The menu entries work on the current row, which the press has already settled: the row
        // under the pointer, or none over the empty area.
        if (itemAt(event->position().toPoint()))
            showItemRightClickMenu(QCursor::pos());
        else
            showMenu(QCursor::pos());
    }
    QListWidget::mouseReleaseEvent(event);
}

void VTMultiActionListWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        onTriggeredDeleteItemAction();
        return;
    }
    // Compared for equality, so Ctrl+Shift+V goes to the base class.
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_V) {
            onTriggeredPasteItemAction();
            return;
        }
        if (event->key() == Qt::Key_C) {
            // The base class has its own Ctrl+C, which puts the display text on the clipboard;
            // returning keeps it from replacing the record.
            onTriggeredCopyItemAction();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

bool VTMultiActionListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return QListWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (itemAt(press->position().toPoint()))
            break;
        // Losing the current row reaches onCurrentItemChanged, which reports -1 to the key and the
        // listeners. The press ends here and does not get to mousePressEvent.
        setCurrentRow(-1);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return filterViewportDrag(event);
    default:
        break;
    }
    return QListWidget::eventFilter(watched, event);
}

bool VTMultiActionListWidget::filterViewportDrag(QEvent* event)
{
    // Enter and move events derive from QDropEvent, so one cast serves the three types.
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->source() == this) {
        // Enter and move of an own row are left to the list's normal handling; just the drop is
        // taken over, because the key's array has to move along.
        if (event->type() != QEvent::Drop)
            return false;
        handleItemDragAndDrop(drag);
        drag->accept();
        return true;
    }
    const QMimeData* record = drag->mimeData();
    if (event->type() == QEvent::DragEnter) {
        // Decided once on entering and reused for the moves that follow, so the record is not
        // parsed again at each mouse step.
        m_dragAccepted = VTActionDragRecord::isRecord(record)
            && ActionData(VTActionDragRecord::actionData(record)).supportedInMultiActions;
    }
    if (event->type() != QEvent::Drop) {
        if (m_dragAccepted)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    // The drop reads the record afresh, as it needs its contents anyway, and does not rely on
    // m_dragAccepted.
    if (!VTActionDragRecord::isRecord(record)) {
        drag->ignore();
        return true;
    }
    const ActionData action(VTActionDragRecord::actionData(record));
    if (!action.supportedInMultiActions) {
        drag->ignore();
        return true;
    }
    PluginData plugin(VTActionDragRecord::pluginData(record));
    // addMultiActionItem joins holder folder and folder name into the path it takes icon and
    // category from.
    plugin.holderFolder = VTActionDragRecord::pluginDirPath(record);
    plugin.folderName = VTActionDragRecord::pluginName(record);
    addMultiActionItem(plugin, action, drag->position().toPoint());
    drag->acceptProposedAction();
    return true;
}

// An entry that is not available becomes a grey label without a slot, coloured by the QLabel rule
// of the menu's sheet.
void VTMultiActionListWidget::addMenuEntry(
    const QString& key, const QString& fallback, bool enabled, void (VTMultiActionListWidget::*slot)())
{
    const QString text = LanguageUtilities::instance()->getTranslation(key, fallback);
    if (enabled) {
        QAction* action = m_menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return;
    }
    auto* label = new QWidgetAction(m_menu);
    // The widget action takes ownership of the label, and clear() deletes the action with it when
    // the menu is filled next.
    label->setDefaultWidget(new QLabel(text));
    label->setEnabled(false);
    m_menu->addAction(label);
}

void VTMultiActionListWidget::fillMenu(bool overItem)
{
    // Filled anew for each showing, because whether Paste is available depends on the clipboard at
    // that moment.
    m_menu->clear();
    addMenuEntry(QStringLiteral("Copy"), QStringLiteral("拷贝        Ctrl+C"), overItem,
        &VTMultiActionListWidget::onTriggeredCopyItemAction);
    addMenuEntry(QStringLiteral("Paste"), QStringLiteral("粘贴        Ctrl+V"), havePasteData(),
        &VTMultiActionListWidget::onTriggeredPasteItemAction);
    m_menu->addSeparator();
    addMenuEntry(QStringLiteral("Delete"), QStringLiteral("删除"), overItem,
        &VTMultiActionListWidget::onTriggeredDeleteItemAction);
}

void VTMultiActionListWidget::showItemRightClickMenu(const QPoint& globalPosition)
{
    fillMenu(true);
    m_menu->exec(globalPosition);
}

void VTMultiActionListWidget::showMenu(const QPoint& globalPosition)
{
    fillMenu(false);
    m_menu->exec(globalPosition);
}

void VTMultiActionListWidget::onTriggeredCopyItemAction()
{
    VTActionCanvasLabel* key = editedTile();
    const int current = currentRow();
    if (!key || current < 0)
        return;
    QJsonObject child = key->getMultiActionItemData(current);
    // havePasteData compares controllers, so a child that names none takes the one of the key it
    // is copied from.
    if (child.value(QLatin1String("Controller")).toString().isEmpty())
        child.insert(QStringLiteral("Controller"), key->getController());
    auto* record = new QMimeData;
    record->setObjectName(QString::fromLatin1(kCopyRecordName));
    record->setProperty(kCopyRecordProperty, QVariant::fromValue(child));
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // The clipboard takes ownership of the record.
    clipboard->setMimeData(record);
}

// True for a record made by the copy above, from a key of the same controller, whose action the
// plugin admits to multi-actions. An item copied from a knob thus cannot be pasted into a keypad
// key.
bool VTMultiActionListWidget::havePasteData() const
{
    VTActionCanvasLabel* key = editedTile();
    const QMimeData* record = QApplication::clipboard()->mimeData();
    if (!key || !record || record->objectName() != QLatin1String(kCopyRecordName))
        return false;
    const ActionData copied = Utilities::QJsonObjectToActionData(record->property(kCopyRecordProperty).toJsonObject());
    const ActionData entry(VTPluginManager::instance()->findActionDataFromPluginByUUID(copied.uuid));
    return key->getController() == copied.controller
        && (entry.supportedInMultiActions || entry.onlySupportedInMultiActions);
}

void VTMultiActionListWidget::onTriggeredPasteItemAction()
{
    // Ctrl+V comes here without passing the menu, so the test is repeated; it also guarantees a
    // key for the code below.
    if (!havePasteData())
        return;
    QJsonObject child = QApplication::clipboard()->mimeData()->property(kCopyRecordProperty).toJsonObject();
    // The copy must not share its ID with the item it came from.
    child.insert(QStringLiteral("ActionID"), VTProfileManager::instance()->getTheUniqueActionID());
    const QString uuid = child.value(QLatin1String("UUID")).toString();
    const QString pluginFolder = pluginFolderOf(uuid);
    // Picture and name come from the plugin's current entry, while the title further down comes
    // from the copied child.
    const ActionData entry(VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid));
    const QJsonObject entryState = currentState(entry.states, entry.state);
    const QString multiActionImage = entryState.value(QLatin1String("MultiActionImage")).toString();
    const QString stateName = entryState.value(QLatin1String("Name")).toString();
    const QString iconPath = joinPath(pluginFolder, multiActionImage.isEmpty() ? entry.icon : multiActionImage);
    const QString text = PluginCategories::getActionCategory(
                             pluginFolder, VTCoreConfiguration::getCategory(), VTCoreConfiguration::getSoftwareUUID())
        + kCategorySeparator + (stateName.isEmpty() ? entry.name : stateName);
    const QString title
        = currentState(child.value(QLatin1String("States")).toArray(), child.value(QLatin1String("State")).toInt(0))
              .value(QLatin1String("Title"))
              .toString();

    const int current = currentRow();
    if (current >= 0) {
        // The pasted item goes above the current one, which stays current: the list, the key and the inspector
        // then still name the same item, now one row lower.
        {
            const QSignalBlocker blocker(this);
            // With row 1 current, the pasted item becomes row 1 and the current one row 2, in the
            // list and then in the key's array.
            insertCustomItemWidget(current, child, iconPath, text, title);
            setCurrentRow(current + 1);
        }
        insertMultiActionItemData(current, child);
        VTActionCanvasLabel* key = editedTile();
        if (!key)
            return;
        key->setSelectedItemIndex(current + 1);
        // The inspector goes on showing the current item, so it is told that item's action, not the pasted one's.
        const QString currentUuid = key->getMultiActionItemData(current + 1).value(QLatin1String("UUID")).toString();
        Q_EMIT sigMultiActionCurrentItemChanged(current + 1, currentUuid);
        return;
    }
    // With nothing current the item goes to the end and, unlike the case above, becomes the
    // selected one.
    addCustomItemWidget(child, iconPath, text, title);
    addMultiActionItemData(child);
    selectNewItem(count() - 1, uuid);
}

void VTMultiActionListWidget::onTriggeredDeleteItemAction()
{
    VTActionCanvasLabel* key = editedTile();
    const int current = currentRow();
    if (!key || current < 0)
        return;
    // The calls that follow run while the child is still in the array and the index points at it;
    // removing it first would leave the index on its neighbour.
    key->setSelectedItemIndex(current);
    key->announcePrivatePluginWillDisappear(key->getActionUUID());
    key->willDisappear();
    removeMultiActionItemData(current);
    {
        const QSignalBlocker blocker(this);
        // takeItem hands the row over without deleting it.
        delete takeItem(current);
    }
    // If takeItem left a neighbour current, this change runs onCurrentItemChanged, which reports
    // -1. If no row was current any more, no signal comes and the test below reports instead, so
    // listeners are told once.
    setCurrentRow(-1);
    // takeItem may have moved the current row silently; the list and the key now select nothing.
    if (currentRow() == -1 && key->getSelectedItemIndex() != -1) {
        key->setSelectedItemIndex(-1);
        Q_EMIT sigMultiActionCurrentItemChanged(-1, key->getThisActionUUID());
    }
    if (isKnobGroup(key)) {
        // The item the knob drove stays driven when an item above it goes; the index always names an existing item,
        // and 0 once the group is empty.
        const int index = key->getThisSettings().value(QLatin1String("Index")).toInt(0);
        const int remaining = int(key->getMultiActionData().size());
        // With index 2, deleting row 0 or row 2 gives 1 and deleting row 3 keeps 2; index 0 with
        // row 0 deleted gives -1, raised to 0. The max() keeps the upper bound from falling below
        // the lower one in an empty group.
        storeKnobGroupIndex(std::clamp(current <= index ? index - 1 : index, 0, std::max(remaining - 1, 0)), true);
    }
}

// Works out the row the dragged item should end up in, counted after it has been taken out, and
// leaves the change to moveRow. Which half of the target row the pointer is in decides between
// above and below it.
void VTMultiActionListWidget::handleItemDragAndDrop(QDropEvent* event)
{
    // There is nothing to reorder with a single row, so the drop just clears the selection.
    if (count() < 2) {
        setCurrentRow(-1);
        return;
    }
    QListWidgetItem* pressed = itemAt(m_pressPosition);
    // A drag that did not start from a row of this list moves nothing.
    if (!pressed)
        return;
    const int from = row(pressed);
    const QPoint position = event->position().toPoint();
    QListWidgetItem* target = itemAt(position);
    if (!target) {
        // Dropped on the empty area, the row goes to the end.
        moveRow(from, count() - 1);
        return;
    }
    const int onto = row(target);
    if (onto == from)
        return;
    const QRect rect = visualItemRect(target);
    const int half = kRowHeight / 2;
    // Taking the row out moves the later ones up by one. From 1 onto 3, the lower half gives 3,
    // below the target, and the upper half 2, above it. Onto the next row's upper half is where
    // the item already is, so nothing moves.
    if (from < onto) {
        const int belowTop = position.y() - rect.top();
        if (belowTop > half)
            moveRow(from, onto);
        else if (onto != from + 1)
            moveRow(from, onto - 1);
        return;
    }
    // Counts the pointer's own pixel line: 1 on the row's last line and kRowHeight on its first.
    const int aboveBottom = rect.bottom() - position.y() + 1;
    if (onto == 0) {
        // Going up, the target keeps its number: the upper half takes row 0, the lower half the
        // place after it. From row 1 the latter is moveRow(1, 1), which keeps the order and clears
        // the selection.
        moveRow(from, aboveBottom > half ? 0 : 1);
    } else if (onto == from - 1) {
        // The lower half of the row directly above is the place the item already has.
        if (aboveBottom > half)
            moveRow(from, onto);
    } else {
        // The upper half, the first pixel line included, lands above the row; the lower half below it.
        moveRow(from, aboveBottom >= half ? onto : onto + 1);
    }
}

void VTMultiActionListWidget::moveRow(int from, int to)
{
    {
        // Taking out the current row would otherwise announce a neighbour that nobody selected.
        const QSignalBlocker blocker(this);
        QListWidgetItem* moved = takeItem(from);
        insertItem(to, moved);
    }
    // The rows count the target after the removal, the array before it, so a move down needs one
    // more. Moving B from 1 to 3 in A B C D gives A C D B in the list; the array inserts at 4 and
    // removes at 1, with the same result.
    swapMultiActionItemData(from, to > from ? to + 1 : to);
    setCurrentRow(-1);
    // Does the reporting when the list had no current row to lose but the key still has an index
    // set.
    if (VTActionCanvasLabel* key = editedTile(); key && key->getSelectedItemIndex() != -1) {
        key->setSelectedItemIndex(-1);
        Q_EMIT sigMultiActionCurrentItemChanged(-1, key->getThisActionUUID());
    }
}

// Moves one child and shifts those between; it does not exchange two. The target is a gap counted
// before the removal, so it may equal the number of children, meaning the end.
void VTMultiActionListWidget::swapMultiActionItemData(int from, int to)
{
    VTActionCanvasLabel* key = editedTile();
    if (!key || from == to)
        return;
    QJsonArray children = key->getMultiActionData();
    if (from < 0 || from >= children.size() || to < 0 || to > children.size()) {
        qCWarning(lcMultiActionList) << "multi-action item move outside the items:" << from << to;
        return;
    }
    const QJsonValue child = children.at(from);
    children.insert(to, child);
    // An insertion in front pushes the original back by one. From 3 to 1, A B C D becomes A D B C
    // D, and removing at 4 leaves A D B C.
    children.removeAt(to < from ? from + 1 : from);
    key->setMultiActionData(children);
}
