/*
 * Edits a key tile: copies, pastes and deletes its action, and turns drops of catalogue actions,
 * files and other tiles into stored records. Each change goes through the shared m_model: the host
 * installs or clears the record, VTProfileManager stores it, and the sender updates the device
 * picture. Paste and the catalogue and file drops run their refusals first, then retire the old
 * action, then install, store and send the new one. dropFile depends on the path held in the file
 * member, which takesDroppedPath and noteTileDrag set during the drag.
 */
#include "tiles/tileediting.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileclipboard.h"
#include "tiles/tilecustomimages.h"
#include "tiles/tiledefaultsettings.h"
#include "tiles/tiledroprules.h"
#include "tiles/tilemodel.h"
#include "tiles/tilepicturesender.h"
#include "tiles/tilequerydialog.h"
#include "tiles/tilerecordwriter.h"
#include "tiles/tileuuids.h"
#include "widgets/applicationicon.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace vt::tiles;

namespace {

constexpr const char* kTileDragName = "vtActionCanvasLabel";

void showErrorBox(const QString& key, const QString& fallback)
{
    LanguageUtilities* language = LanguageUtilities::instance();
    CustomMessageBox::showError(language, nullptr,
        language->getTranslation(QStringLiteral("Error"), QStringLiteral("错误")),
        language->getTranslation(key, fallback), QMessageBox::Ok, QMessageBox::NoButton);
}

void showFolderRefused()
{
    showErrorBox(QStringLiteral("CanNotAddDir"), QStringLiteral("无法在当前位置添加文件夹操作！"));
}

// The action's "ProfileUUID": the child scene of a folder action.
QString childFolder(const ActionData& action)
{
    return action.settings.value(QLatin1String("ProfileUUID")).toString();
}

} // namespace

TileEditing::TileEditing(Host& host, TileModel& model, TileRecordWriter& writer, TilePictureSender& sender)
    : m_host(host)
    , m_model(model)
    , m_writer(writer)
    , m_sender(sender)
{ }

// The limit holds only for models flagged for it, and there only on pages other than the scene's
// main profile, the one page whose profileName equals mainProfileName.
bool TileEditing::foldersRefusedHere() const
{
    return ModelCatalogue::instance().modelOrBlank(m_host.modelKey()).foldersOnFirstPageOnly
        && m_model.profileName != m_model.mainProfileName;
}

bool TileEditing::standsOnEveryPage(const QString& uuid) const
{
    return TileRecordWriter::standsOnEveryPage(m_model, m_host.modelKey(), uuid);
}

// Run before another action takes the key: the run is stopped, then the display is emptied, then
// listeners are told. The record is not cleared here, so replaceCurrentAction can still read the
// old uuid and child folder afterwards.
void TileEditing::retireCurrentAction()
{
    m_host.stopRun();
    m_model.display.text.clear();
    m_model.display.imageData.clear();
    m_model.display.target = 0;
    m_host.announceActionGone();
}

// ---- the clipboard and deleting ----

void TileEditing::copy()
{
    ActionData& record = m_model.record;
    // Written into the tile's own record, not just the copy. Left empty, the controller would fail
    // the comparison in fitsController when the action is pasted onto a key of this kind.
    if (record.controller.isEmpty())
        record.controller = m_model.controller;
    TileClipboard::Entry entry {record, m_model.mainProfilePath, {}};
    const QString oldLayout = QDir::toNativeSeparators(QStringLiteral("%1/%2,%3/CustomImages/state0.png")
                                                           .arg(m_model.profilePath)
                                                           .arg(m_model.column)
                                                           .arg(m_model.row));
    const QString image = m_model.image(0);
    QString resolved;
    // Resolving moves an old-layout picture into the page's "Images" folder, so what is copied is the moved file.
    if (!image.isEmpty())
        resolved = m_writer.customImagePath(image);
    // An old-layout file that is still in place wins over the resolved one. When neither is a
    // file, the entry carries no picture and paste skips its picture step.
    if (QFileInfo(oldLayout).isFile())
        entry.customImageFile = oldLayout;
    else if (!resolved.isEmpty() && QFileInfo(resolved).isFile())
        entry.customImageFile = resolved;
    TileClipboard::put(entry);
}

bool TileEditing::canPaste() const
{
    const std::optional<TileClipboard::Entry> entry = TileClipboard::read();
    return entry && TileClipboard::fitsController(*entry, m_model.controller);
}

// Every return that refuses the paste comes before retireCurrentAction, so a refused or failed
// paste leaves this key's action as it was.
void TileEditing::paste()
{
    std::optional<TileClipboard::Entry> entry = TileClipboard::read();
    if (!entry || !TileClipboard::fitsController(*entry, m_model.controller))
        return;
    ActionData& action = entry->action;
    const QString& sourceMainPath = entry->mainProfilePath;
    const QString& customImage = entry->customImageFile;
    const QString& mainPath = m_model.mainProfilePath;
    VTProfileManager* store = VTProfileManager::instance();

    // Clearing the clipboard makes canPaste false from then on, so a folder that could not be
    // copied is not offered again.
    const auto pasteFailed = [] {
        TileClipboard::clear();
        showErrorBox(QStringLiteral("PasteFaild"), QStringLiteral("粘贴失败，因为动作已经被删除！"));
    };
    QString copiedFolder;
    if (action.uuid == kOpenChild) {
        if (foldersRefusedHere()) {
            showFolderRefused();
            return;
        }
        // Kept in variables of its own because "ProfileUUID" is overwritten below. Pasting folder
        // "A" as new folder "B" leaves "B" in the settings, while child and copiedFolder still
        // name "A" as the source.
        const QString child = childFolder(action);
        copiedFolder = child;
        // An empty manifest means there is no folder content left to copy, for example because the
        // folder was deleted after the copy.
        if (store->getFolderProfileData(child, sourceMainPath).manifestDocument.object().isEmpty()) {
            pasteFailed();
            return;
        }
        const QString newName = store->getNewVTProfileName(m_model.mainProfileName);
        if (newName.isEmpty()) {
            pasteFailed();
            return;
        }
        action.settings.insert(QStringLiteral("ProfileUUID"), newName);
        if (!store->pasteFolderActionVTProfile(sourceMainPath, child, mainPath, newName)) {
            // The new folder was made for the copy: a failed copy leaves nothing behind.
            Utilities::deleteFileOrFolder(QDir::toNativeSeparators(mainPath + QStringLiteral("/profiles/") + newName));
            pasteFailed();
            return;
        }
    }

    // Taken now because installAction puts the pasted action in the model, and the old folder must
    // still be found to delete its pages.
    const QString oldUuid = m_model.record.uuid;
    const QString oldChild = childFolder(m_model.record);
    retireCurrentAction();
    // The old folder's pages go with it, as when an action is dropped onto the key; never the folder being copied.
    if (oldUuid == kOpenChild && !oldChild.isEmpty()
        && !(oldChild == copiedFolder && QDir::cleanPath(sourceMainPath) == QDir::cleanPath(mainPath)))
        store->deleteFolderActionProfile(oldChild, m_model.mainProfileName);

    if (QFileInfo(customImage).isFile()) {
        const QString newName = store->getCustomImagesName(m_model.profilePath, QFileInfo(customImage).suffix());
        const QString target = m_writer.customImagePath(newName);
        // Copied before the key's own pictures go: pasting onto the key that was copied keeps its picture.
        Utilities::copyFileToPath(customImage, target, true);
        // Runs while the model still holds the replaced record. customImage is spared because it
        // may belong to the key that was copied, which goes on using it.
        m_writer.removeCustomImagesExcept(customImage);
        TileClipboard::renameStatePicture(action, newName);
    }

    // The same clipboard entry can be pasted many times, so each paste gets its own identifier, as
    // do the items nested in the action.
    action.actionID = store->getTheUniqueActionID();
    action.actions = TileClipboard::withNewItemIdentifiers(action.actions);
    m_host.installAction(action);
    store->onInsertAction(m_model.profileName, m_model.profilePath, m_model.record);
    m_sender.send();
    m_host.announceInspectorWanted();
}

void TileEditing::deleteAction()
{
    if (!m_model.hasAction())
        return;
    m_host.announceActionGone();
    m_host.closeInspector();
    VTProfileManager* store = VTProfileManager::instance();
    // A reference into the model, not a copy: the folder and every-page steps below read it, so
    // clearAction has to come after them.
    const ActionData& record = m_model.record;
    if (record.uuid == kOpenChild)
        store->deleteFolderActionProfile(childFolder(record), m_model.mainProfileName);
    store->onRemoveAction(m_model.profileName, m_model.profilePath, m_model.column, m_model.row);
    // An action that stands on every page is stored once per page, so its cell is emptied on all
    // of them. Removing it from the current page alone would leave it on the others.
    if (standsOnEveryPage(record.uuid)) {
        const QStringList names = store->getAllPageVTProfileNames();
        const QStringList paths = store->getAllPageVTProfilePaths();
        for (qsizetype i = 0; i < names.size() && i < paths.size(); ++i)
            store->onRemoveAction(names.at(i), paths.at(i), m_model.column, m_model.row);
    }
    m_writer.removeCustomImagesExcept(QString());
    m_host.clearAction();
    m_sender.clear();
    m_host.showAddActionHint();
}

// ---- drags ----

bool TileEditing::takesDroppedPath(const QString& path)
{
    // isFile and isDir look at a link's target, so a working link is handled as the file or folder
    // it leads to. The isSymLink branch below is reached only by a link whose target is neither,
    // such as a missing one.
    const QFileInfo info(path);
    if (info.isFile() || info.isDir()) {
        m_droppedFile = true;
        m_droppedLink = false;
        // A path equal to the known target leaves filePath alone, so a link's path noted earlier
        // is not replaced by the target's.
        if (file.targetFilePath != path)
            file.filePath = path;
        return true;
    }
    if (info.isSymLink()) {
        m_droppedFile = true;
        m_droppedLink = true;
        file.filePath = path;
        file.targetFilePath = path;
        return true;
    }
    m_droppedLink = false;
    return false;
}

// A drag that starts from a tile carries the fixed name instead of a path. Other text is noted as
// the file path, unless it is the target already known.
void TileEditing::noteTileDrag(const QString& text)
{
    if (text != QLatin1String(kTileDragName) && file.targetFilePath != text)
        file.filePath = text;
}

// ---- drops ----

bool TileEditing::finishDrop()
{
    m_host.selectTile();
    return true;
}

// False means the user declined and nothing was changed; both callers then end the drop as
// handled. A key without an action passes at once, without a question.
bool TileEditing::replaceCurrentAction(bool removeImages)
{
    ActionData& record = m_model.record;
    if (record.uuid.isEmpty())
        return true;
    if (Utilities::getShowQueryReplaceActionDialogFlag() && !TileQueryDialog::confirmReplace()) {
        m_host.showSelectionHint();
        return false;
    }
    retireCurrentAction();
    // Cleared only after retireCurrentAction, so the announcement goes out while the record still
    // has its identifier.
    record.actionID.clear();
    if (record.uuid == kOpenChild)
        VTProfileManager::instance()->deleteFolderActionProfile(childFolder(record), m_model.mainProfileName);
    if (removeImages)
        m_writer.removeCustomImagesExcept(QString());
    return true;
}

// Returns false only when a folder is refused here. A replacement the user declines returns true,
// because the drop was dealt with.
bool TileEditing::dropCatalogueAction(ActionData action)
{
    VTProfileManager* store = VTProfileManager::instance();
    action.actionID = store->getTheUniqueActionID();
    if (action.uuid == kOpenChild && foldersRefusedHere()) {
        showFolderRefused();
        return false;
    }
    if (!replaceCurrentAction(true))
        return true;

    QJsonObject defaults;
    // An action without defaults keeps its catalogue settings. A folder skips the table because
    // its settings are built below from the child profile made for it.
    if (TileDefaultSettings::forAction(action.uuid, &defaults) && action.uuid != kOpenChild)
        action.settings = defaults;
    const QString modelKey = m_host.modelKey();
    if (action.uuid == kOpenChild) {
        if (m_model.profilePath.isEmpty() || !QFileInfo(m_model.profilePath).isDir()) {
            qCritical() << "Error, can not find current profile!";
        } else if (!m_model.mainProfileName.isEmpty() && !m_model.mainProfilePath.isEmpty()) {
            // The child folder takes the device model recorded in the page's profile, and the
            // tile's own model when that one is not supported.
            QString folderModel = store->getProfileData(m_model.profileName, m_model.profilePath).deviceUUID;
            if (!VTCoreConfiguration::isSupportThisDevice(folderModel))
                folderModel = modelKey;
            const ProfileData child = store->createFolderActionProfile(folderModel, m_model.mainProfileName);
            action.settings = QJsonObject {{QStringLiteral("ProfileUUID"), child.folderName}};
        }
    }

    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    const QString pictureSet = catalogue.modelOrBlank(modelKey).pictureSet;
    // All conditions must hold: a touch-strip picture set, a knob, and neither the multimedia nor
    // the volume action. Otherwise an empty set is passed, and the states keep their catalogue
    // pictures.
    const bool ownKnobPictures = catalogue.isTouchStripPictureSet(pictureSet)
        && vt::actions::isController(m_model.controller, vt::actions::Controller::Knob) && action.uuid != kMultimedia
        && action.uuid != kSystemVolume;
    TileDropRules::prepareCatalogueStates(action, ownKnobPictures ? pictureSet : QString());

    m_host.installAction(action);
    store->onInsertAction(m_model.profileName, m_model.profilePath, m_model.record);
    // Written to each page of the scene, so the action is there whichever page is shown. The
    // stored record is the one installAction left in the model.
    if (standsOnEveryPage(action.uuid)) {
        const QStringList names = store->getAllPageVTProfileNames();
        const QStringList paths = store->getAllPageVTProfilePaths();
        for (qsizetype i = 0; i < names.size() && i < paths.size(); ++i)
            store->onInsertAction(names.at(i), paths.at(i), m_model.record);
    }
    m_sender.send();
    m_host.announceInspectorWanted();
    return finishDrop();
}

bool TileEditing::dropFile()
{
    if (file.filePath.isEmpty()) {
        m_host.showSelectionHint();
        return true;
    }
    if (!replaceCurrentAction(false))
        return true;
    VTProfileManager* store = VTProfileManager::instance();
    // Copied after replaceCurrentAction, so the base record keeps the key's place but no longer
    // carries the old action's identifier.
    ActionData action = m_model.record;
    action.actionID = store->getTheUniqueActionID();
    // Rebuilds the whole member from its path; targetFilePath then holds what a link or program
    // resolves to, which fileAction stores for anything but a dropped link.
    file = TileCustomImages::fileInformation(file.filePath);

    QPixmap icon = file.icon;
    if (m_droppedLink) {
        // The link's own icon stands for it. The target's icon is never saved, so no picture file is left that
        // nothing names.
        icon = ApplicationIcon::getApplicationIcon(file.filePath);
        file.icon = icon;
    }
    // Used when no icon was found; otherwise the icon is saved under a new name in the page and
    // the state names that file.
    QString image = QStringLiteral("Images/btn_launch");
    if (!icon.isNull()) {
        const QString name = store->getCustomImagesName(m_model.profilePath, QStringLiteral("png"));
        // An icon that cannot be saved is not reported; the state names the file all the same.
        icon.save(m_writer.customImagePath(name), "PNG", 100);
        image = name;
    }
    action = TileDropRules::fileAction(
        action, file, m_droppedLink, image, ModelCatalogue::instance().modelOrBlank(m_host.modelKey()).titleFontSize);
    m_host.installAction(action);
    store->onInsertAction(m_model.profileName, m_model.profilePath, m_model.record);
    m_sender.send();
    m_host.announceInspectorWanted();
    return finishDrop();
}

void TileEditing::exchangeOnEveryPage(TileEditing& source)
{
    TileModel& target = m_model;
    TileModel& other = source.m_model;
    // Called after dropTile has swapped the records, so a page change that was dragged now sits in
    // target. Dragged from (0,1) onto (2,1), it is passed as moving, and each page's record at
    // (2,1) is read and given the coordinates of the source's record. A page change that was the
    // drop's target is handled in mirror image, reading the source's cell.
    const bool targetHolds = target.record.uuid == kPageChange;
    TileDropRules::exchangeOnEveryPage(targetHolds ? target.record : other.record,
        targetHolds ? other.record : target.record, targetHolds ? target.column : other.column,
        targetHolds ? target.row : other.row, targetHolds);
}

// Swapping text, picture and target together lets each key's display follow its action to the
// other key.
void TileEditing::exchangeDisplays(TileModel& first, TileModel& second)
{
    std::swap(first.display.text, second.display.text);
    std::swap(first.display.imageData, second.display.imageData);
    std::swap(first.display.target, second.display.target);
}

bool TileEditing::dropTile(TileEditing& source)
{
    VTProfileManager* store = VTProfileManager::instance();
    TileModel& other = source.m_model;
    const QString& name = m_model.profileName;
    const QString& path = m_model.profilePath;
    // Copies are needed because installAction replaces the records in both models; without them
    // the second install would read the first one's result.
    ActionData moved = other.record;
    ActionData replaced = m_model.record;
    source.m_host.announceActionGone();
    m_host.announceActionGone();
    // The old layout ties a picture to its cell, so the pictures go to the page's folder, under
    // names free of the cell, before the actions change places.
    TileDropRules::moveOldKeyPictures(moved, path, other.column, other.row);
    TileDropRules::moveOldKeyPictures(replaced, path, m_model.column, m_model.row);
    exchangeDisplays(m_model, other);
    m_host.installAction(moved);
    source.m_host.installAction(replaced);

    const QString modelKey = m_host.modelKey();
    const bool pageChangeKnobs = standsOnEveryPage(kPageChange);
    // Onto an empty key this is a move: the new cell is written first and the old one removed
    // after, so the action stays stored throughout. A page change on a model that keeps it on
    // every page is exchanged on all pages instead.
    if (!moved.uuid.isEmpty() && replaced.uuid.isEmpty()) {
        if (pageChangeKnobs && m_model.record.uuid == kPageChange) {
            exchangeOnEveryPage(source);
            m_sender.sendExchanged(source.m_sender);
        } else {
            store->onInsertAction(name, path, m_model.record);
            m_sender.send();
            const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, other.location);
            store->onRemoveAction(name, path, cell.first, cell.second);
            source.m_sender.clear();
        }
    } else if (!moved.uuid.isEmpty() && !replaced.uuid.isEmpty()) {
        // Either side may be the page change, since the records have been swapped by now. Other
        // pairs need only the two writes on this page.
        if (pageChangeKnobs && (m_model.record.uuid == kPageChange || other.record.uuid == kPageChange)) {
            exchangeOnEveryPage(source);
        } else {
            store->onInsertAction(name, path, m_model.record);
            store->onInsertAction(name, path, other.record);
        }
        m_sender.sendExchanged(source.m_sender);
    } else if (moved.uuid.isEmpty() && !replaced.uuid.isEmpty()) {
        // An empty key dragged onto an action moves that action to the source's cell and empties
        // this one. When both keys are empty, no branch runs and nothing is stored.
        store->onInsertAction(name, path, other.record);
        source.m_sender.send();
        const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, m_model.location);
        store->onRemoveAction(name, path, cell.first, cell.second);
        m_sender.clear();
    }
    m_host.announceInspectorWanted();
    return finishDrop();
}
