// Copy, paste and delete of the key tile's action, and the confirmations that guard replacing and deleting.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileclipboard.h"
#include "tiles/tilequerydialog.h"
#include "tiles/tileuuids.h"

#include <QDir>
#include <QFileInfo>
#include <QWebSocket>

using namespace vt::tiles;

namespace {

QString translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

void showErrorBox(const QString& key, const QString& fallback)
{
    CustomMessageBox::showError(LanguageUtilities::instance(), nullptr, translation(QStringLiteral("Error"), "错误"),
        translation(key, fallback), QMessageBox::Ok, QMessageBox::NoButton);
}

} // namespace

// A folder is refused only when both hold: the model allows folders on the first page only, and
// the current page is not the main profile. Pasting and dropping from the catalogue both ask here
// before they touch the tile's action.
bool VTActionCanvasLabel::foldersRefusedHere() const
{
    return ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).foldersOnFirstPageOnly
        && m_currentProfileName != m_mainProfileName;
}

// The identifier is passed in rather than read from the tile, so a caller can also ask with
// kPageChange whether this tile could hold such a knob, whatever it holds now. Where the answer is
// true, the action is stored on every page, not just the current one.
bool VTActionCanvasLabel::isPageChangeKnob(const QString& uuid) const
{
    return uuid == kPageChange && vt::actions::isController(m_controller, vt::actions::Controller::Knob)
        && ModelCatalogue::instance().isPageChangeKnobDevice(getCurrentDeviceUUID());
}

// Call this while m_actionData still holds the leaving action: the identifier and context are read
// at the moment of the call, and after setActionData() or resetActionData() the wrong action would
// be reported.
void VTActionCanvasLabel::announceCurrentActionGone()
{
    Q_EMIT sigWillDisappearForPrivatePluginAction(getActionUUID(), getContext());
    willDisappear();
    willDisappearMultiActionItems({});
}

// Clears what the leaving action put on the tile, so that its text, picture and target do not
// carry over to the next one. m_actionData is left as it is: replaceCurrentAction() still reads
// the old folder's name from it afterwards.
void VTActionCanvasLabel::retireCurrentAction()
{
    stopPerformMultiAction();
    m_tmpDisplayString.clear();
    m_tmpDisplayImageData.clear();
    m_target = 0;
    announceCurrentActionGone();
}

void VTActionCanvasLabel::myCopy()
{
    // The tile's own controller fills a blank one, so that the clipboard entry names one; a paste
    // is checked against the controller of the tile it goes to.
    if (m_actionData.controller.isEmpty())
        m_actionData.controller = m_controller;
    TileClipboard::Entry entry {m_actionData, m_mainProfilePath, {}};
    // For column 2 and row 1 this gives "2,1/CustomImages/state0.png" under the page's path.
    const QString oldLayout = QDir::toNativeSeparators(
        QStringLiteral("%1/%2,%3/CustomImages/state0.png").arg(m_currentProfilePath).arg(m_column).arg(m_row));
    const QString image = getImage(0);
    QString resolved;
    // Resolving moves an old-layout picture into the page's "Images" folder, so what is copied is the moved file.
    if (!image.isEmpty())
        resolved = getCustomImagesAbsolutePath(image);
    // If neither file exists, customImageFile stays empty and the paste skips its picture step.
    if (QFileInfo(oldLayout).isFile())
        entry.customImageFile = oldLayout;
    else if (!resolved.isEmpty() && QFileInfo(resolved).isFile())
        entry.customImageFile = resolved;
    TileClipboard::put(entry);
}

bool VTActionCanvasLabel::havePasteData()
{
    const std::optional<TileClipboard::Entry> entry = TileClipboard::read();
    return entry && TileClipboard::fitsController(*entry, m_controller);
}

void VTActionCanvasLabel::myPaste()
{
    // Read and checked again although pasteAction() has just asked havePasteData(): the clipboard
    // may have changed in between.
    std::optional<TileClipboard::Entry> entry = TileClipboard::read();
    if (!entry || !TileClipboard::fitsController(*entry, m_controller))
        return;
    ActionData& action = entry->action;
    const QString& sourceMainPath = entry->mainProfilePath;
    const QString& customImage = entry->customImageFile;
    VTProfileManager* store = VTProfileManager::instance();

    // Clearing the clipboard keeps an entry whose folder cannot be copied from being offered
    // again. This runs only before the tile's action is retired, so the tile keeps what it had.
    const auto pasteFailed = [] {
        TileClipboard::clear();
        showErrorBox(QStringLiteral("PasteFaild"), QStringLiteral("粘贴失败，因为动作已经被删除！"));
    };
    QString copiedFolder;
    // The folder is copied first, while the tile is still untouched, because this is the part that
    // can fail. A refusal by position leaves the clipboard alone: the same entry may still be
    // pasted elsewhere.
    if (action.uuid == kOpenChild) {
        if (foldersRefusedHere()) {
            showErrorBox(QStringLiteral("CanNotAddDir"), QStringLiteral("无法在当前位置添加文件夹操作！"));
            return;
        }
        const QString child = action.settings.value(QLatin1String("ProfileUUID")).toString();
        copiedFolder = child;
        // An empty manifest counts as a folder deleted since it was copied.
        if (store->getFolderProfileData(child, sourceMainPath).manifestDocument.object().isEmpty()) {
            pasteFailed();
            return;
        }
        const QString newName = store->getNewVTProfileName(m_mainProfileName);
        if (newName.isEmpty()) {
            pasteFailed();
            return;
        }
        // The pasted action names its own new folder, so that deleting either key later does not
        // take the other's pages with it.
        action.settings.insert(QStringLiteral("ProfileUUID"), newName);
        if (!store->pasteFolderActionVTProfile(sourceMainPath, child, m_mainProfilePath, newName)) {
            // The new folder was made for the copy: a failed copy leaves nothing behind.
            Utilities::deleteFileOrFolder(
                QDir::toNativeSeparators(m_mainProfilePath + QStringLiteral("/profiles/") + newName));
            pasteFailed();
            return;
        }
    }

    const QString oldUuid = m_actionData.uuid;
    const QString oldChild = m_actionData.settings.value(QLatin1String("ProfileUUID")).toString();
    // No step below returns early: each refusal has already returned with the old action in place.
    retireCurrentAction();
    // The old folder's pages go with it, as when an action is dropped onto the key; never the folder being copied.
    if (oldUuid == kOpenChild && !oldChild.isEmpty()
        && !(oldChild == copiedFolder && QDir::cleanPath(sourceMainPath) == QDir::cleanPath(m_mainProfilePath)))
        store->deleteFolderActionProfile(oldChild, m_mainProfileName);

    if (QFileInfo(customImage).isFile()) {
        const QString newName = store->getCustomImagesName(m_currentProfilePath, QFileInfo(customImage).suffix());
        const QString target = getCustomImagesAbsolutePath(newName);
        // Copied before the key's own pictures go: pasting onto the key that was copied keeps its picture.
        Utilities::copyFileToPath(customImage, target, true);
        // The source file is spared because the clipboard still names it and may be pasted from
        // again.
        removeCustomImagesExcept(customImage);
        TileClipboard::renameStatePicture(action, newName);
    }

    // The copied action may still be in use on another key, so the copy and its sub-actions get
    // identifiers of their own.
    action.actionID = store->getTheUniqueActionID();
    action.actions = TileClipboard::withNewItemIdentifiers(action.actions);
    setActionData(action);
    store->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
    sendThisPixmap();
    Q_EMIT sigShowActionPropertyInspectorWidget(this);
}

// The back-to-parent key is neither copied here nor pasted over in pasteAction(), and dropEvent()
// refuses it as a target.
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

// With the confirmation switched off, the dialog is never opened. deleteAction() itself asks
// nothing.
void VTActionCanvasLabel::requestDeleteAction()
{
    if (!Utilities::getShowQueryDeleteActionDialogFlag() || showQueryDeleteActionDialog())
        deleteAction();
}

void VTActionCanvasLabel::deleteAction()
{
    if (!haveAction())
        return;
    announceCurrentActionGone();
    if (!m_propertyInspectorContext.isEmpty()) {
        propertyInspectorDidDisappear();
        // The member is emptied before the socket is closed, so code that runs because of the
        // close finds no inspector attached to this tile.
        const QString context = std::exchange(m_propertyInspectorContext, QString());
        const PluginCode inspector = VTPluginManager::instance()->getPluginCode(context);
        if (inspector.webView && inspector.webSocket)
            inspector.webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    }
    VTProfileManager* store = VTProfileManager::instance();
    if (m_actionData.uuid == kOpenChild)
        store->deleteFolderActionProfile(
            m_actionData.settings.value(QLatin1String("ProfileUUID")).toString(), m_mainProfileName);
    store->onRemoveAction(m_currentProfileName, m_currentProfilePath, m_column, m_row);
    // catalogueDrop() stores a page-change knob at the same cell of every page, so deleting it has
    // to clear that cell on every page as well.
    if (isPageChangeKnob(m_actionData.uuid)) {
        const QStringList names = store->getAllPageVTProfileNames();
        const QStringList paths = store->getAllPageVTProfilePaths();
        for (qsizetype i = 0; i < names.size() && i < paths.size(); ++i)
            store->onRemoveAction(names.at(i), paths.at(i), m_column, m_row);
    }
    removeCustomImages();
    // Reset only now: the steps above still read the identifier and the folder name from
    // m_actionData.
    resetActionData();
    clearThisPixmap();
    Q_EMIT sigShowAddActionTipsWidget();
}
