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
#include "tiles/tileuuids.h"
#include "widgets/applicationicon.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMutexLocker>
#include <QUrl>

using namespace vt::tiles;

namespace {

constexpr const char* kTileDragName = "vtActionCanvasLabel";

QString translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

// A catalogue state written with the old key names gets the current ones.
QJsonObject withCurrentStateKeys(QJsonObject state)
{
    const auto move = [&state](const QString& from, const QString& to, auto convert) {
        if (!state.contains(from))
            return;
        state.insert(to, convert(state.value(from)));
        state.remove(from);
    };
    move(QStringLiteral("TitleShow"), QStringLiteral("ShowTitle"), [](const QJsonValue& v) { return v.toBool(); });
    move(QStringLiteral("FFamily"), QStringLiteral("FontFamily"), [](const QJsonValue& v) { return v.toString(); });
    move(QStringLiteral("FStyle"), QStringLiteral("FontStyle"), [](const QJsonValue& v) { return v.toString(); });
    move(QStringLiteral("FSize"), QStringLiteral("FontSize"), [](const QJsonValue& v) {
        if (v.isString())
            return v.toString().toInt();
        return v.toInt();
    });
    move(QStringLiteral("FUnderline"), QStringLiteral("FontUnderline"), [](const QJsonValue& v) { return v.toBool(); });
    return state;
}

} // namespace

QString VTActionCanvasLabel::droppedFilePath(const QMimeData* data, bool* isFileDrop)
{
    *isFileDrop = false;
    if (!data)
        return {};
    // File managers offer a URI list; a dropped "file:///" text is a URL too, so blanks, "%" and names in any script
    // arrive as they are on disk.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile()) {
            *isFileDrop = true;
            return urls.first().toLocalFile();
        }
    }
    const QString text = data->text();
    if (!text.startsWith(QLatin1String("file:///")))
        return {};
    *isFileDrop = true;
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return QUrl(firstLine, QUrl::TolerantMode).toLocalFile();
}

void VTActionCanvasLabel::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    m_dragData = nullptr;
    m_droppedFile = false;
    const QMimeData* data = event->mimeData();

    if (VTActionDragRecord::isRecord(data)) {
        const ActionData action(VTActionDragRecord::actionData(data));
        const bool listed = action.controllers.contains(QJsonValue(m_controller));
        if (listed
            || (vt::actions::isController(m_controller, vt::actions::Controller::Keypad)
                && action.controllers.isEmpty())) {
            m_dragData = const_cast<QMimeData*>(data);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }

    bool isFileDrop = false;
    const QString path = droppedFilePath(data, &isFileDrop);
    if (isFileDrop) {
        if (!vt::actions::isController(m_controller, vt::actions::Controller::Keypad)) {
            event->ignore();
            return;
        }
        const QFileInfo info(path);
        if (info.isFile() || info.isDir()) {
            m_droppedFile = true;
            m_droppedLink = false;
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
    auto* source = data ? qobject_cast<VTActionCanvasLabel*>(data->parent()) : nullptr;
    if (text.isEmpty() || !source || source->m_controller != m_controller) {
        event->ignore();
        return;
    }
    if (text != QLatin1String(kTileDragName) && m_fileInformation.targetFilePath != text)
        m_fileInformation.filePath = text;
    m_dragData = const_cast<QMimeData*>(data);
    m_dragData->setObjectName(QLatin1String(kTileDragName));
    event->accept();
}

void VTActionCanvasLabel::dropEvent(QDropEvent* event)
{
    if (event->source() == this || m_actionData.uuid == kBackToParent) {
        event->ignore();
        return;
    }
    if (m_device && m_device->isHidDeviceOpen()) {
        m_device->resetScreenOffTimer(-1);
        m_device->sendWakeUpScreenPack();
    }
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
    action.actionID = store->getTheUniqueActionID();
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
    if (TileDefaultSettings::forAction(action.uuid, &defaults) && action.uuid != kOpenChild)
        action.settings = defaults;
    if (action.uuid == kOpenChild) {
        if (m_currentProfilePath.isEmpty() || !QFileInfo(m_currentProfilePath).isDir()) {
            qCritical() << "Error, can not find current profile!";
        } else if (!m_mainProfileName.isEmpty() && !m_mainProfilePath.isEmpty()) {
            QString modelKey = store->getProfileData(m_currentProfileName, m_currentProfilePath).deviceUUID;
            if (!VTCoreConfiguration::isSupportThisDevice(modelKey))
                modelKey = getCurrentDeviceUUID();
            const ProfileData child = store->createFolderActionProfile(modelKey, m_mainProfileName);
            action.settings = QJsonObject {{QStringLiteral("ProfileUUID"), child.folderName}};
        }
    }

    const bool ownKnobPictures
        = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).pictureSet == kTouchStripPictureSet
        && vt::actions::isController(m_controller, vt::actions::Controller::Knob) && action.uuid != kMultimedia
        && action.uuid != kSystemVolume;
    for (qsizetype i = 0; i < action.states.size(); ++i) {
        QJsonObject state = withCurrentStateKeys(action.states.at(i).toObject());
        if (ownKnobPictures && action.uuid == kMicrophone)
            state.insert(QStringLiteral("Image"), QStringLiteral("Images/RV70_micUnmuteDefaultAction.png"));
        else if (ownKnobPictures && action.uuid == kHotkey)
            state.insert(QStringLiteral("Image"), QStringLiteral("Images/RV70_btn_custom_trigger_hotkey.gif"));
        action.states.replace(i, state);
    }

    setActionData(action);
    store->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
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
    if (m_fileInformation.filePath.isEmpty()) {
        Q_EMIT sigShowSelectActionTipsWidget();
        event->accept();
        return;
    }
    if (!replaceCurrentAction(event, false))
        return;
    VTProfileManager* store = VTProfileManager::instance();
    ActionData action = m_actionData;
    action.actionID = store->getTheUniqueActionID();
    m_fileInformation = getFileInformation(m_fileInformation.filePath);

    QJsonObject settings {{QStringLiteral("path"), m_fileInformation.targetFilePath}};
    QPixmap icon = m_fileInformation.icon;
    if (m_droppedLink) {
        // The link itself is opened, as a command; its own icon stands for it. The target's icon is never saved,
        // so no picture file is left that nothing names.
        settings.insert(QStringLiteral("path"), m_fileInformation.filePath);
        settings.insert(QStringLiteral("isCmd"), true);
        icon = ApplicationIcon::getApplicationIcon(m_fileInformation.filePath);
        m_fileInformation.icon = icon;
    }
    QString image = QStringLiteral("Images/btn_launch");
    if (!icon.isNull()) {
        const QString name = store->getCustomImagesName(m_currentProfilePath, QStringLiteral("png"));
        // An icon that cannot be saved is not reported; the state names the file all the same.
        icon.save(getCustomImagesAbsolutePath(name), "PNG", 100);
        image = name;
    }

    const QJsonObject state {{"Image", image}, {"MultiActionImage", ""}, {"Name", ""},
        {"Title", m_fileInformation.baseName}, {"ShowTitle", true}, {"TitleColor", "#ffffff"},
        {"TitleAlignment", "bottom"}, {"FontFamily", Utilities::getSoftwareDefaultFontFamily()},
        {"FontStyle", "Regular"},
        {"FontSize", ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).titleFontSize},
        {"FontUnderline", false}};
    action.settings = settings;
    action.state = 0;
    action.states = QJsonArray {state};
    action.icon = QStringLiteral("Images/launch_white");
    action.name = QStringLiteral("Open");
    action.tooltip = QStringLiteral("Open an app, file or folder");
    action.uuid = kSystemOpen;
    action.propertyInspectorPath.clear();
    action.supportedInMultiActions = true;
    action.disableCaching = false;
    action.visibleInActionsList = false;
    setActionData(action);
    store->onInsertAction(m_currentProfileName, m_currentProfilePath, m_actionData);
    sendThisPixmap();
    Q_EMIT sigShowActionPropertyInspectorWidget(this);
    finishDrop(event);
}

void VTActionCanvasLabel::moveOldKeyPictures(ActionData& record, int column, int row) const
{
    if (record.states.isEmpty())
        return;
    const QString images = QDir::toNativeSeparators(m_currentProfilePath + QStringLiteral("/Images"));
    QDir().mkpath(images);
    const QString old = QDir::toNativeSeparators(
        QStringLiteral("%1/%2,%3/CustomImages/state0.png").arg(m_currentProfilePath).arg(column).arg(row));
    for (qsizetype i = 0; i < record.states.size(); ++i) {
        QJsonObject state = record.states.at(i).toObject();
        if (state.value(QLatin1String("Image")).toString() != QLatin1String("state0.png"))
            continue;
        const QString name
            = VTProfileManager::instance()->getCustomImagesName(m_currentProfilePath, QStringLiteral("png"));
        if (Utilities::copyFileToPath(old, QDir::toNativeSeparators(images + QLatin1Char('/') + name), false))
            Utilities::deleteFile(old);
        state.insert(QStringLiteral("Image"), name);
        record.states.replace(i, state);
    }
}

void VTActionCanvasLabel::exchangeOnEveryPage(VTActionCanvasLabel* source)
{
    VTProfileManager* store = VTProfileManager::instance();
    const QStringList names = store->getAllPageVTProfileNames();
    const QStringList paths = store->getAllPageVTProfilePaths();
    const bool targetHolds = m_actionData.uuid == kPageChange;
    const ActionData& moving = targetHolds ? m_actionData : source->m_actionData;
    const ActionData& other = targetHolds ? source->m_actionData : m_actionData;
    const int fromColumn = targetHolds ? m_column : source->m_column;
    const int fromRow = targetHolds ? m_row : source->m_row;
    for (qsizetype i = 0; i < names.size() && i < paths.size(); ++i) {
        ActionData held = store->onGetAction(names.at(i), paths.at(i), fromColumn, fromRow);
        held.coordinates = other.coordinates;
        if (targetHolds) {
            store->onInsertAction(names.at(i), paths.at(i), moving);
            store->onInsertAction(names.at(i), paths.at(i), held);
        } else {
            store->onInsertAction(names.at(i), paths.at(i), held);
            store->onInsertAction(names.at(i), paths.at(i), moving);
        }
    }
}

void VTActionCanvasLabel::sendExchangedPictures(VTActionCanvasLabel* source)
{
    QMutexLocker locker(&imageLock());
    const QList<ImageStruct> records = getImageDataStructs({this, source});
    if (m_device && m_device->isHidDeviceOpen()) {
        QList<ImageStruct> batch;
        for (const ImageStruct& record : records) {
            if (!record.data.isEmpty())
                batch.append(record);
        }
        if (!vt::actions::isController(m_controller, vt::actions::Controller::SecondaryScreen))
            batch.append(m_device->getFinishCommand());
        m_device->appendSendData(batch, false);
    }
    const VTActionCanvasLabel* tiles[] = {this, source};
    for (int i = 0; i < 2; ++i) {
        Q_EMIT sigSendImageData(tiles[i]->m_actionData.actionID, tiles[i]->m_location, tiles[i]->m_column,
            tiles[i]->m_row, records.at(i).data);
    }
}

void VTActionCanvasLabel::tileDrop(QDropEvent* event, VTActionCanvasLabel* source)
{
    if (!source) {
        finishDrop(event);
        return;
    }
    VTProfileManager* store = VTProfileManager::instance();
    ActionData moved = source->m_actionData;
    ActionData replaced = m_actionData;
    source->announceCurrentActionGone();
    announceCurrentActionGone();
    moveOldKeyPictures(moved, source->m_column, source->m_row);
    moveOldKeyPictures(replaced, m_column, m_row);
    exchangeTmpDisplayData(this, source);
    setActionData(moved);
    source->setActionData(replaced);

    const QString modelKey = getCurrentDeviceUUID();
    const bool pageChangeKnobs = isPageChangeKnob(kPageChange);
    if (!moved.uuid.isEmpty() && replaced.uuid.isEmpty()) {
        if (pageChangeKnobs && m_actionData.uuid == kPageChange) {
            exchangeOnEveryPage(source);
            sendExchangedPictures(source);
        } else {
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
        sendExchangedPictures(source);
    } else if (moved.uuid.isEmpty() && !replaced.uuid.isEmpty()) {
        store->onInsertAction(m_currentProfileName, m_currentProfilePath, source->m_actionData);
        source->sendThisPixmap();
        const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, m_location);
        store->onRemoveAction(m_currentProfileName, m_currentProfilePath, cell.first, cell.second);
        clearThisPixmap();
    }
    Q_EMIT sigShowActionPropertyInspectorWidget(this);
    finishDrop(event);
}
