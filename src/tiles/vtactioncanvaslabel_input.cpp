// The key tile's mouse, keyboard and drops: selecting, dragging, double clicks, the context menu and its keys; what a
// drop or a menu entry does to the action is the editing's (tiles/tileediting.h).
#include "tiles/vtactioncanvaslabel.h"

#include "actions/vtactiondragrecord.h"
#include "appcore/languageutilities.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "tiles/tileuuids.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidgetAction>

using namespace vt::tiles;

namespace {

// Marks a drag that began on a tile. It is the drag's text when there is no file path to carry,
// and dragEnterEvent sets it as the object name by which dropEvent recognises the drag.
constexpr const char* kTileDragName = "vtActionCanvasLabel";

// One runner shared by all tiles, created on first use. While it is empty, showMenu opens the menu
// itself.
VTActionCanvasLabel::MenuRunner& menuRunner()
{
    static VTActionCanvasLabel::MenuRunner runner;
    return runner;
}

// The same arrangement for drags: while it is empty, startTileDrag runs the drag itself.
VTActionCanvasLabel::DragRunner& dragRunner()
{
    static VTActionCanvasLabel::DragRunner runner;
    return runner;
}

QString translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

// If the resource cannot be opened the sheet is empty and the menu keeps its default look.
QString menuStyleSheet()
{
    QFile file(QStringLiteral(":/qss/QMenu.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString sheet = QString::fromUtf8(file.readAll());
    file.close();
    return sheet;
}

// An entry that cannot be chosen: a grey label in place of the action.
void addInactiveEntry(QMenu* menu, const QString& text)
{
    // The menu is the entry's parent and the entry takes over the label, so both are freed with
    // the menu.
    auto* entry = new QWidgetAction(menu);
    entry->setDefaultWidget(new QLabel(text));
    entry->setEnabled(false);
    menu->addAction(entry);
}

} // namespace

// Changes only the look and emits nothing; announceSelection is the one that also tells the
// window.
void VTActionCanvasLabel::selectTile()
{
    if (!m_clickedStyle)
        changeToClickStyles();
}

void VTActionCanvasLabel::announceSelection()
{
    selectTile();
    if (haveAction())
        Q_EMIT sigShowActionPropertyInspectorWidget(this);
    else
        Q_EMIT sigShowAddActionTipsWidget();
}

// All three flags are cleared on each press, so the release acts on the latest click only. A left
// press selects at once, while a right press waits for the release, where the menu opens.
void VTActionCanvasLabel::mousePressEvent(QMouseEvent* event)
{
    m_doubleClicked = false;
    m_leftPressed = false;
    m_rightPressed = false;
    if (event->button() == Qt::RightButton) {
        m_rightPressed = true;
    } else if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        announceSelection();
        Q_EMIT sigControllerChanged(m_controller);
        m_pressPosition = event->position().toPoint();
    }
    event->accept();
}

void VTActionCanvasLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!haveAction() || m_actionData.uuid == kBackToParent || !m_leftPressed)
        return;
    const QPoint position = event->position().toPoint();
    // The press becomes a drag only after enough movement, counted as horizontal plus vertical
    // distance. With a start distance of 10, moving 6 across and 3 down gives 9 and is still a
    // click.
    if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    startTileDrag();
}

void VTActionCanvasLabel::startTileDrag()
{
    auto* drag = new QDrag(this);
    auto* record = new QMimeData;
    // The parent is how the receiving tile finds the source: dragEnterEvent and dropEvent cast the
    // data's parent back to a tile.
    record->setParent(this);
    const QString resolved = m_editing.file.targetFilePath;
    // The text must not be empty, because dragEnterEvent refuses a tile drag without text. A
    // resolved file path is used if there is one, otherwise the marker name.
    record->setText(resolved.isEmpty() ? QLatin1String(kTileDragName) : resolved);
    drag->setMimeData(record);
    drag->setHotSpot(m_pressPosition);
    const QPixmap shown = pixmap();
    // The picture is scaled to the tile's size so that the press position used as hot spot falls
    // on the same spot of the picture.
    if (!shown.isNull())
        drag->setPixmap(shown.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (dragRunner())
        dragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    // Without a runner, exec returns only when the drag has ended, so the object is released after
    // its use.
    drag->deleteLater();
}

void VTActionCanvasLabel::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

// Only notes the double click. Qt sends another release after it, and mouseReleaseEvent does the
// work there.
void VTActionCanvasLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_doubleClicked = true;
    event->accept();
}

void VTActionCanvasLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // This comes before the single-click cases, so a double click never ends in the menu. The
    // branch with openContents is empty because the call has already done the opening when it
    // returns true.
    if (m_doubleClicked) {
        m_doubleClicked = false;
        const QString& uuid = m_actionData.uuid;
        if (uuid == kBackToParent) {
            Q_EMIT doubleClickedReturnAction(m_actionData);
            Q_EMIT sigShowSelectActionTipsWidget();
        } else if (openContents()) {
        } else if (uuid == kPagePrevious) {
            Q_EMIT sigPreviousPage();
        } else if (uuid == kPageNext) {
            Q_EMIT sigNextPage();
        }
        return;
    }
    // The selection was made on the press, so a left release has nothing more to do.
    if (m_leftPressed) {
        m_leftPressed = false;
        return;
    }
    if (m_rightPressed) {
        m_rightPressed = false;
        announceSelection();
        if (m_actionData.uuid != kBackToParent)
            showMenu();
    }
}

void VTActionCanvasLabel::keyPressEvent(QKeyEvent* event)
{
    if (m_actionData.uuid == kBackToParent) {
        QLabel::keyPressEvent(event);
        return;
    }
    // The keypad flag is removed so that keys on the number pad count like the main ones. The
    // remaining modifiers must match exactly: Shift+Delete does not delete.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (m_clickedStyle && modifiers == Qt::NoModifier
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        requestDeleteAction();
        return;
    }
    // Ctrl+C and Ctrl+V are used up here even when there is nothing to copy or paste, so they do
    // not reach the base class.
    if (modifiers == Qt::ControlModifier && (event->key() == Qt::Key_V || event->key() == Qt::Key_C)) {
        if (event->key() == Qt::Key_V && havePasteData())
            myPaste();
        else if (event->key() == Qt::Key_C && haveAction())
            myCopy();
        return;
    }
    QLabel::keyPressEvent(event);
}

// The menu has no parent, so the caller must release it. Copy and Paste are always listed, as grey
// labels when they cannot be used, while Delete appears only on a tile with an action.
QMenu* VTActionCanvasLabel::buildMenu()
{
    auto* menu = new QMenu;
    menu->clear();
    menu->setStyleSheet(menuStyleSheet());
    const bool holdsAction = haveAction();
    const bool pasteData = havePasteData();
    const QString copyText = translation(QStringLiteral("Copy"), QStringLiteral("拷贝        Ctrl+C"));
    const QString pasteText = translation(QStringLiteral("Paste"), QStringLiteral("粘贴        Ctrl+V"));
    if (holdsAction)
        connect(menu->addAction(copyText), &QAction::triggered, this, &VTActionCanvasLabel::copyAction);
    else
        addInactiveEntry(menu, copyText);
    if (pasteData)
        connect(menu->addAction(pasteText), &QAction::triggered, this, &VTActionCanvasLabel::pasteAction);
    else
        addInactiveEntry(menu, pasteText);
    if (holdsAction) {
        menu->addSeparator();
        QAction* remove = menu->addAction(translation(QStringLiteral("Delete"), QStringLiteral("删除")));
        remove->setFont(QFont());
        connect(remove, &QAction::triggered, this, &VTActionCanvasLabel::requestDeleteAction);
    }
    return menu;
}

void VTActionCanvasLabel::showMenu()
{
    QMenu* menu = buildMenu();
    if (menuRunner())
        menuRunner()(menu);
    else
        menu->exec(QCursor::pos());
    // The menu is released here with or without a runner, so a runner must not keep the pointer.
    // The deferred delete lets events still pending for the menu finish first.
    menu->clear();
    menu->deleteLater();
}

void VTActionCanvasLabel::setMenuRunner(MenuRunner runner)
{
    menuRunner() = std::move(runner);
}

// Returns true only for a folder, a multi-action or a knob group, after emitting the matching
// signal. On false nothing was emitted, and mouseReleaseEvent goes on to the page actions.
bool VTActionCanvasLabel::openContents()
{
    const QString& uuid = m_actionData.uuid;
    if (uuid == kOpenChild) {
        Q_EMIT doubleClickedFolderAction(m_actionData);
        Q_EMIT sigShowSelectActionTipsWidget();
    } else if (uuid == kMultiActionRoutine || uuid == kMultiActionRandom) {
        Q_EMIT doubleClickedMultiAction(this);
    } else if (uuid == kKnobOperatingGroup) {
        Q_EMIT doubleClickedKnobOperatingGroupAction(this);
    } else {
        return false;
    }
    return true;
}

void VTActionCanvasLabel::announceInspectorWanted()
{
    Q_EMIT sigShowActionPropertyInspectorWidget(this);
}

void VTActionCanvasLabel::askToDeleteAction()
{
    Q_EMIT sigDeleteThisAction();
}

void VTActionCanvasLabel::showSelectionHint()
{
    Q_EMIT sigShowSelectActionTipsWidget();
}

void VTActionCanvasLabel::announcePictureChanged()
{
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
}

void VTActionCanvasLabel::stopOwnSound()
{
    Q_EMIT sigStopAudioPlay(getActionID());
}

void VTActionCanvasLabel::setOwnSoundVolume(double volume)
{
    Q_EMIT sigAdjustAudioPlayVolume(this, getActionID(), volume);
}

// The UUID comes from the caller and may differ from the tile's own, but the context and Settings
// sent with it are this tile's.
void VTActionCanvasLabel::announcePrivatePluginWillAppear(const QString& actionUUID)
{
    Q_EMIT sigWillAppearForPrivatePluginAction(actionUUID, getContext(), getSettings());
}

void VTActionCanvasLabel::announcePrivatePluginWillDisappear(const QString& actionUUID)
{
    Q_EMIT sigWillDisappearForPrivatePluginAction(actionUUID, getContext());
}

void VTActionCanvasLabel::showAddActionHint()
{
    Q_EMIT sigShowAddActionTipsWidget();
}

// Checks again when the entry is chosen, because the action can have changed while the menu was
// open. The way back to the parent folder is never copied, nor replaced by pasteAction.
void VTActionCanvasLabel::copyAction()
{
    if (haveAction() && m_actionData.uuid != kBackToParent)
        myCopy();
}

void VTActionCanvasLabel::pasteAction()
{
    if (m_actionData.uuid != kBackToParent && havePasteData())
        myPaste();
}

// The Delete key and the menu entry both come through here. With the question switched off the
// dialog is not shown and the action is deleted at once.
void VTActionCanvasLabel::requestDeleteAction()
{
    if (!Utilities::getShowQueryDeleteActionDialogFlag() || showQueryDeleteActionDialog())
        deleteAction();
}

// ---- drops ----

void VTActionCanvasLabel::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    // Whatever an earlier drag left is cleared before this one is judged, so a refused drag cannot
    // be dropped with old data. The kinds are then tried in order: catalogue record, file, another
    // tile.
    m_dragData = nullptr;
    m_editing.startDrag();
    const QMimeData* data = event->mimeData();

    if (VTActionDragRecord::isRecord(data)) {
        if (TileDropRules::takesCatalogueAction(ActionData(VTActionDragRecord::actionData(data)), m_controller)) {
            m_dragData = const_cast<QMimeData*>(data);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }

    bool isFileDrop = false;
    const QString path = TileDropRules::droppedFilePath(data, &isFileDrop);
    // A file is settled here even when refused, so it never reaches the tile check below. Only
    // keypad tiles take files.
    if (isFileDrop) {
        if (vt::actions::isController(m_controller, vt::actions::Controller::Keypad)
            && m_editing.takesDroppedPath(path))
            event->accept();
        else
            event->ignore();
        return;
    }

    const QString text = data ? data->text() : QString();
    auto* source = data ? qobject_cast<VTActionCanvasLabel*>(data->parent()) : nullptr;
    // A tile can be dropped only on one with the same controller: a knob's action does not go onto
    // a key.
    if (text.isEmpty() || !source || source->m_controller != m_controller) {
        event->ignore();
        return;
    }
    m_editing.noteTileDrag(text);
    m_dragData = const_cast<QMimeData*>(data);
    // The name must be set here, since dropEvent looks for the source tile only when it finds it.
    m_dragData->setObjectName(QLatin1String(kTileDragName));
    event->accept();
}

void VTActionCanvasLabel::dropEvent(QDropEvent* event)
{
    if (event->source() == this || m_actionData.uuid == kBackToParent) {
        event->ignore();
        return;
    }
    // An open device is woken before the drop is carried out, even if the drop is then refused.
    if (m_device && m_device->isHidDeviceOpen()) {
        m_device->resetScreenOffTimer(-1);
        m_device->sendWakeUpScreenPack();
    }
    const QString name = m_dragData ? m_dragData->objectName() : QString();
    auto* source
        = name == QLatin1String(kTileDragName) ? qobject_cast<VTActionCanvasLabel*>(m_dragData->parent()) : nullptr;
    bool accepted = true;
    // A file drag is tested first because dragEnterEvent leaves m_dragData null for it. The other
    // two kinds are told apart by the object name. If none matches, the tile is just selected and
    // the drop counts as accepted.
    if (m_editing.isFileDrag())
        accepted = m_editing.dropFile();
    else if (m_dragData && name == QLatin1String(VTActionDragRecord::objectName))
        accepted = m_editing.dropCatalogueAction(ActionData(VTActionDragRecord::actionData(m_dragData)));
    else if (source)
        accepted = m_editing.dropTile(source->m_editing);
    else
        selectTile();
    event->setAccepted(accepted);
}
