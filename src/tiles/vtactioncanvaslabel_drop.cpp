// Drops onto the key tile: an action from the catalogue, a file from the desktop, another tile's action.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "actions/vtactiondragrecord.h"
#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tiledefaultsettings.h"
#include "tiles/tiledroprules.h"
#include "tiles/tileuuids.h"
#include "widgets/applicationicon.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMutexLocker>

using namespace vt::tiles;

namespace {

// Used in two ways: as the text a tile's drag may carry, and as the object name that
// dragEnterEvent() puts on the data so that dropEvent() can recognise it.
constexpr const char* kTileDragName = "vtActionCanvasLabel";

QString translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

} // namespace

// Decides what kind of drag this is and leaves the answer for dropEvent(): m_droppedFile for a
// file, m_dragData for a catalogue action or another tile. The order matters, since the tile test
// comes last and refuses everything it does not know.
void VTActionCanvasLabel::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    // An earlier drag may have left the tile without dropping; what it set must not decide this
    // one.
    m_dragData = nullptr;
    m_droppedFile = false;
    const QMimeData* data = event->mimeData();

    if (VTActionDragRecord::isRecord(data)) {
        if (TileDropRules::takesCatalogueAction(ActionData(VTActionDragRecord::actionData(data)), m_controller)) {
            // The data belongs to the drag and is only borrowed until the drop.
            m_dragData = const_cast<QMimeData*>(data);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }

    bool isFileDrop = false;
    const QString path = TileDropRules::droppedFilePath(data, &isFileDrop);
    if (isFileDrop) {
        // Only keys take files; a file dragged over a knob or a secondary screen is refused.
        if (!vt::actions::isController(m_controller, vt::actions::Controller::Keypad)) {
            event->ignore();
            return;
        }
        const QFileInfo info(path);
        // QFileInfo follows links here, so a link to an existing file or folder is taken in this
        // branch. The link branch below is left with links whose target is neither, such as one
        // that has been removed.
        if (info.isFile() || info.isDir()) {
            m_droppedFile = true;
            m_droppedLink = false;
            // If the path is already known as the target, the stored filePath stays as it was.
            if (m_fileInformation.targetFilePath != path)
                m_fileInformation.filePath = path;
            event->accept();
        } else if (info.isSymLink()) {
            m_droppedFile = true;
            m_droppedLink = true;
            m_fileInformation.filePath = path;
            m_fileInformation.targetFilePath = path;
            event->accept();
        } else {
            m_droppedLink = false;
            event->ignore();
        }
        return;
    }

    const QString text = data ? data->text() : QString();
    // A tile's drag is known by its data having the tile as parent, which works only within this
    // process. Both tiles must have the same controller, so a key's action cannot land on a knob.
    auto* source = data ? qobject_cast<VTActionCanvasLabel*>(data->parent()) : nullptr;
    if (text.isEmpty() || !source || source->m_controller != m_controller) {
        event->ignore();
        return;
    }
    if (text != QLatin1String(kTileDragName) && m_fileInformation.targetFilePath != text)
        m_fileInformation.filePath = text;
    m_dragData = const_cast<QMimeData*>(data);
    // dropEvent() chooses its handler by this name. The drag data is const in the event, hence the
    // cast above.
    m_dragData->setObjectName(QLatin1String(kTileDragName));
    event->accept();
}

void VTActionCanvasLabel::dropEvent(QDropEvent* event)
{
    if (event->source() == this || m_actionData.uuid == kBackToParent) {
        event->ignore();
        return;
    }
    // The screen is woken before the handlers send the new pictures to it.
    if (m_device && m_device->isHidDeviceOpen()) {
        m_device->resetScreenOffTimer(-1);
        m_device->sendWakeUpScreenPack();
    }
    // Asked first because a file drag leaves m_dragData null and would otherwise end as a drop
    // with nothing to place.
    if (m_droppedFile) {
        fileDrop(event);
        return;
    }
    if (!m_dragData) {
        finishDrop(event);
        return;
    }
    const QString name = m_dragData->objectName();
    if (name == QLatin1String(VTActionDragRecord::objectName))
        catalogueDrop(event);
    else if (name == QLatin1String(kTileDragName))
        tileDrop(event, qobject_cast<VTActionCanvasLabel*>(m_dragData->parent()));
    else
        finishDrop(event);
}

void VTActionCanvasLabel::finishDrop(QDropEvent* event)
{
    selectTile();
    event->accept();
}

// On false the user has declined: the event is already accepted and the caller must return without
// changing the tile. On true the old action has been announced as gone and its folder deleted, but
// its identifier and settings are still in m_actionData, so the caller must go on to
// setActionData(). An empty tile returns true at once.
bool VTActionCanvasLabel::replaceCurrentAction(QDropEvent* event, bool removeImages)
{
    if (m_actionData.uuid.isEmpty())
        return true;
    if (Utilities::getShowQueryReplaceActionDialogFlag() && !showQueryReplaceActionDialog()) {
        Q_EMIT sigShowSelectActionTipsWidget();
        event->accept();
        return false;
    }
    retireCurrentAction();
    m_actionData.actionID.clear();
    if (m_actionData.uuid == kOpenChild)
        VTProfileManager::instance()->deleteFolderActionProfile(
            m_actionData.settings.value(QLatin1String("ProfileUUID")).toString(), m_mainProfileName);
    if (removeImages)
        removeCustomImages();
    return true;
}

void VTActionCanvasLabel::catalogueDrop(QDropEvent* event)
{
    VTProfileManager* store = VTProfileManager::instance();
    ActionData action(VTActionDragRecord::actionData(m_dragData));
    // The dragged record stands for a catalogue item, so each drop gives its action a fresh
    // identifier.
    action.actionID = store->getTheUniqueActionID();
    // Checked before replaceCurrentAction(), so that a refused folder does not cost the tile the
    // action it has.
    if (action.uuid == kOpenChild && foldersRefusedHere()) {
        CustomMessageBox::showError(LanguageUtilities::instance(), nullptr,
            translation(QStringLiteral("Error"), QStringLiteral("错误")),
            translation(QStringLiteral("CanNotAddDir"), QStringLiteral("无法在当前位置添加文件夹操作！")),
            QMessageBox::Ok, QMessageBox::NoButton);
        event->ignore();
        return;
    }
    if (!replaceCurrentAction(event, true))
        return;

    QJsonObject defaults;
    // A folder takes no defaults: its only setting is the name of the profile created for it
    // below.
    if (TileDefaultSettings::forAction(action.uuid, &defaults) && action.uuid != kOpenChild)
        action.settings = defaults;
    if (action.uuid == kOpenChild) {
        if (m_currentProfilePath.isEmpty() || !QFileInfo(m_currentProfilePath).isDir()) {
            qCritical() << "Error, can not find current profile!";
        } else if (!m_mainProfileName.isEmpty() && !m_mainProfilePath.isEmpty()) {
            // The new folder takes its model from the page it lies on, and from the current device
            // only if that model is not supported.
            QString modelKey = store->getProfileData(m_currentProfileName, m_currentProfilePath).deviceUUID;
            if (!VTCoreConfiguration::isSupportThisDevice(modelKey))
                modelKey = getCurrentDeviceUUID();
            const ProfileData child = store->createFolderActionProfile(modelKey, m_mainProfileName);
            // This name is what later finds the folder's pages again, when the key is copied,
            // replaced or deleted.
            action.settings = QJsonObject {{QStringLiteral("ProfileUUID"), child.folderName}};
        }
    }

    // All four conditions must hold: on a knob of a touch-strip model, kSystemVolume and
    // kMultimedia give false and other actions give true.
    const bool ownKnobPictures
        = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).pictureSet == kTouchStripPictureSet
        && vt::actions::isController(m_controller, vt::actions::Controller::Knob) && action.uuid != kMultimedia
        && action.uuid != kSystemVolume;
    TileDropRules::prepareCatalogueStates(action, ownKnobPictures);

    setActionData(action);
    store->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
    // The knob is stored on every page, so that it is still there after it has changed the page.
    if (isPageChangeKnob(action.uuid)) {
        const QStringList names = store->getAllPageVTProfileNames();
        const QStringList paths = store->getAllPageVTProfilePaths();
        for (qsizetype i = 0; i < names.size() && i < paths.size(); ++i)
            store->onInsertAction(names.at(i), paths.at(i), m_actionData);
    }
    sendThisPixmap();
    Q_EMIT sigShowActionPropertyInspectorWidget(this);
    finishDrop(event);
}

void VTActionCanvasLabel::fileDrop(QDropEvent* event)
{
    // With no path there is nothing to place, and the tile keeps its action.
    if (m_fileInformation.filePath.isEmpty()) {
        Q_EMIT sigShowSelectActionTipsWidget();
        event->accept();
        return;
    }
    if (!replaceCurrentAction(event, false))
        return;
    VTProfileManager* store = VTProfileManager::instance();
    // The file action starts from a copy of the tile's present data with a new identifier, not
    // from an empty record.
    ActionData action = m_actionData;
    action.actionID = store->getTheUniqueActionID();
    // The details are looked up at the drop; while dragging, only the path was kept.
    m_fileInformation = getFileInformation(m_fileInformation.filePath);

    QPixmap icon = m_fileInformation.icon;
    if (m_droppedLink) {
        // The link's own icon stands for it. The target's icon is never saved, so no picture file is left that
        // nothing names.
        icon = ApplicationIcon::getApplicationIcon(m_fileInformation.filePath);
        m_fileInformation.icon = icon;
    }
    // Used as the state's picture when no icon can be had. Otherwise the icon is written as a PNG
    // under a name got from the store, and the state refers to that name.
    QString image = QStringLiteral("Images/btn_launch");
    if (!icon.isNull()) {
        const QString name = store->getCustomImagesName(m_currentProfilePath, QStringLiteral("png"));
        // An icon that cannot be saved is not reported; the state names the file all the same.
        icon.save(getCustomImagesAbsolutePath(name), "PNG", 100);
        image = name;
    }
    action = TileDropRules::fileAction(action, m_fileInformation, m_droppedLink, image,
        ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).titleFontSize);
    setActionData(action);
    store->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
    sendThisPixmap();
    Q_EMIT sigShowActionPropertyInspectorWidget(this);
    finishDrop(event);
}

// Call this after the two tiles have exchanged their data, with the page-change action on at least
// one of them. The holder's action goes first, then the other's, then the holder's cell. If this
// tile at 0,0 has received it from 2,0, the cell passed is 0,0 and the flag is true; if both hold
// it, this tile counts as the holder.
void VTActionCanvasLabel::exchangeOnEveryPage(VTActionCanvasLabel* source)
{
    const bool targetHolds = m_actionData.uuid == kPageChange;
    TileDropRules::exchangeOnEveryPage(targetHolds ? m_actionData : source->m_actionData,
        targetHolds ? source->m_actionData : m_actionData, targetHolds ? m_column : source->m_column,
        targetHolds ? m_row : source->m_row, targetHolds);
}

// Both pictures travel in one batch with a single finish command, so the exchange reaches the
// device as one update.
void VTActionCanvasLabel::sendExchangedPictures(VTActionCanvasLabel* source)
{
    QMutexLocker locker(&imageLock());
    // The records are matched to the tiles by position below, so this order must be the same as
    // that of the tiles array.
    const QList<ImageStruct> records = getImageDataStructs({this, source});
    if (m_device && m_device->isHidDeviceOpen()) {
        QList<ImageStruct> batch;
        for (const ImageStruct& record : records) {
            if (!record.data.isEmpty())
                batch.append(record);
        }
        // As with animation frames, a secondary screen's pictures go without the finish command.
        if (!vt::actions::isController(m_controller, vt::actions::Controller::SecondaryScreen))
            batch.append(m_device->getFinishCommand());
        m_device->appendSendData(batch, false);
    }
    const VTActionCanvasLabel* tiles[] = {this, source};
    for (int i = 0; i < 2; ++i) {
        // An empty picture was left out of the device's batch but is still announced here. Both
        // signals come from this tile, each with the identity of the tile it concerns.
        Q_EMIT sigSendImageData(tiles[i]->m_actionData.actionID, tiles[i]->m_location, tiles[i]->m_column,
            tiles[i]->m_row, records.at(i).data);
    }
}

// Exchanges the two tiles' actions, then brings the store and the device into line. Moving onto an
// empty tile is the same exchange with one side empty.
void VTActionCanvasLabel::tileDrop(QDropEvent* event, VTActionCanvasLabel* source)
{
    if (!source) {
        finishDrop(event);
        return;
    }
    VTProfileManager* store = VTProfileManager::instance();
    // Both are copied up front, as each setActionData() below overwrites what the other tile is to
    // receive.
    ActionData moved = source->m_actionData;
    ActionData replaced = m_actionData;
    // Both actions are announced as leaving before either tile's data changes.
    source->announceCurrentActionGone();
    announceCurrentActionGone();
    // Old-layout pictures lie in folders named after the cell, so they are moved while each action
    // still belongs to its old cell. After the exchange, the cell would lead to the other action's
    // pictures.
    TileDropRules::moveOldKeyPictures(moved, m_currentProfilePath, source->m_column, source->m_row);
    TileDropRules::moveOldKeyPictures(replaced, m_currentProfilePath, m_column, m_row);
    exchangeTmpDisplayData(this, source);
    setActionData(moved);
    source->setActionData(replaced);

    const QString modelKey = getCurrentDeviceUUID();
    // This asks about the tile and its device, not about the action it holds. The answer covers
    // the source too, since dragEnterEvent() accepts only tiles with the same controller.
    const bool pageChangeKnobs = isPageChangeKnob(kPageChange);
    // From here on this tile holds what was moved and the source holds what was replaced. One
    // filled side is a move, two are a swap, and with both empty nothing is stored or sent.
    if (!moved.uuid.isEmpty() && replaced.uuid.isEmpty()) {
        if (pageChangeKnobs && m_actionData.uuid == kPageChange) {
            exchangeOnEveryPage(source);
            sendExchangedPictures(source);
        } else {
            // Stored at the new cell before it is removed from the old one, so the page is at no
            // moment without the action.
            store->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
            sendThisPixmap();
            const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, source->m_location);
            store->onRemoveAction(m_currentProfileName, m_currentProfilePath, cell.first, cell.second);
            source->clearThisPixmap();
        }
    } else if (!moved.uuid.isEmpty() && !replaced.uuid.isEmpty()) {
        if (pageChangeKnobs && (m_actionData.uuid == kPageChange || source->m_actionData.uuid == kPageChange)) {
            exchangeOnEveryPage(source);
        } else {
            store->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
            store->onInsertAction(m_currentProfileName, m_currentProfilePath, source->m_actionData);
        }
        // Sent after either way of storing, since a swap changes both pictures.
        sendExchangedPictures(source);
    } else if (moved.uuid.isEmpty() && !replaced.uuid.isEmpty()) {
        // The reverse move: an empty tile dropped onto a filled one draws the action over to the
        // source, and this tile is cleared.
        store->onInsertAction(m_currentProfileName, m_currentProfilePath, source->m_actionData);
        source->sendThisPixmap();
        const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, m_location);
        store->onRemoveAction(m_currentProfileName, m_currentProfilePath, cell.first, cell.second);
        clearThisPixmap();
    }
    Q_EMIT sigShowActionPropertyInspectorWidget(this);
    finishDrop(event);
}
