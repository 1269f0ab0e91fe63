// State pictures, the built-in picture tables and the page's custom picture files of the key tile.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "platform/pathcomponent.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"
#include "widgets/applicationicon.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

using namespace vt::tiles;

namespace {

// Multimedia pictures by "actionIdx"; 0, 1, 18 and 22 depend on the controller and the model and are decided below.
const QHash<int, QString>& multimediaImages()
{
    static const QHash<int, QString> table {
        {2, QStringLiteral("Images/btn_media_next_track")},
        {3, QStringLiteral("Images/btn_media_stop")},
        {4, QStringLiteral("Images/btn_media_mute")},
        {5, QStringLiteral("Images/btn_media_volume_up")},
        {6, QStringLiteral("Images/btn_media_volume_down")},
        {7, QStringLiteral("Images/btn_media_brightness_up")},
        {8, QStringLiteral("Images/btn_media_brightness_down")},
        {9, QStringLiteral("Images/btn_media_contrast_up")},
        {10, QStringLiteral("Images/btn_media_contrast_down")},
        {11, QStringLiteral("Images/btn_media_eject")},
        {12, QStringLiteral("Images/btn_media_video_mirror")},
        {13, QStringLiteral("Images/btn_media_fast_forward")},
        {14, QStringLiteral("Images/btn_media_rewind")},
        {15, QStringLiteral("Images/btn_media_kbdbrightness_up")},
        {16, QStringLiteral("Images/btn_media_kbdbrightness_down")},
        {17, QStringLiteral("Images/btn_media_kbdbacklight")},
    };
    return table;
}

const QString kKnobItemResetImage = QStringLiteral("Images/RV70_Knob_btn_custom_trigger_hotkey");

} // namespace

QString VTActionCanvasLabel::getImage(int state) const
{
    const QString uuid = getActionUUID();
    const int phase = uuid == kHotkeySwitch ? getSettings().value(QLatin1String("Index")).toInt(0) : -1;
    if (m_selectedItemIndex != -1) {
        const QJsonArray states = getStates();
        if (state < 0 || state >= states.size())
            return {};
        return states.at(state).toObject().value(QLatin1String("Image")).toString();
    }
    if (state < 0 || state >= m_actionData.states.size())
        return {};
    const QJsonObject object = m_actionData.states.at(state).toObject();
    if (phase == 1 && object.contains(QLatin1String("Image1")))
        return object.value(QLatin1String("Image1")).toString();
    if (phase == 0 && object.contains(QLatin1String("Image0")))
        return object.value(QLatin1String("Image0")).toString();
    return object.value(QLatin1String("Image")).toString();
}

void VTActionCanvasLabel::setImage(const QString& image)
{
    tryToStopMotionGraphMovie();
    if (m_selectedItemIndex != -1) {
        QJsonObject item = getMultiActionItemData(m_selectedItemIndex);
        int state = item.value(QLatin1String("State")).toInt(0);
        const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
        if (settings.contains(QLatin1String("State")))
            state = settings.value(QLatin1String("State")).toInt(0);
        QJsonArray states = item.value(QLatin1String("States")).toArray();
        if (state >= 0 && state < states.size()) {
            QJsonObject object = states.at(state).toObject();
            object.insert(QStringLiteral("Image"), image);
            states.replace(state, object);
            item.insert(QStringLiteral("States"), states);
            setMultiActionItemData(item, m_selectedItemIndex);
        }
        tryToStartMotionGraphMovie();
        return;
    }

    int state = m_actionData.state;
    if (m_actionData.settings.contains(QLatin1String("State")))
        state = m_actionData.settings.value(QLatin1String("State")).toInt(0);
    if (state < 0 || state >= m_actionData.states.size()) {
        tryToStartMotionGraphMovie();
        return;
    }
    QString key = QStringLiteral("Image");
    if (m_actionData.uuid == kHotkeySwitch) {
        const int phase = m_actionData.settings.value(QLatin1String("Index")).toInt(0);
        key = phase == 1  ? QStringLiteral("Image1")
            : phase == 0  ? QStringLiteral("Image0")
            : phase == -1 ? QStringLiteral("Image")
                          : QString();
    }
    QJsonObject object = m_actionData.states.at(state).toObject();
    // The picture being replaced is the one at the written place, which need not be the record's State nor "Image".
    const QString previous = key.isEmpty() ? QString() : object.value(key).toString();
    const QString previousFile = customImageFileToDelete(previous);
    if (!key.isEmpty())
        object.insert(key, image);
    m_actionData.states.replace(state, object);
    if (!previousFile.isEmpty() && previous != image && !imageStillNamed(previous, -1, QString()))
        Utilities::deleteFile(previousFile);
    saveActionData();

    const QString modelKey = getCurrentDeviceUUID();
    if (m_actionData.uuid == kPageChange && vt::actions::isController(m_controller, vt::actions::Controller::Knob)
        && ModelCatalogue::instance().isPageChangeKnobDevice(modelKey)) {
        // The pages of the scene this tile's own device shows, not of whichever device is current in the window.
        const QJsonArray pages = VTProfileManager::instance()
                                     ->getProfilePages(m_mainProfileName, m_mainProfilePath)
                                     .value(QLatin1String("Pages"))
                                     .toArray();
        for (const QJsonValue& page : pages) {
            const QString name = page.toString();
            if (!PathComponent::isPlain(name))
                continue;
            const QString path = name == m_mainProfileName
                ? m_mainProfilePath
                : QDir::toNativeSeparators(m_mainProfilePath + QStringLiteral("/profiles/") + name);
            VTProfileManager::instance()->onInsertAction(name, path, m_actionData);
        }
    }
    tryToStartMotionGraphMovie();
}

void VTActionCanvasLabel::resetImage()
{
    if (m_selectedItemIndex == -1) {
        tryToRemoveOldImage();
        if (m_actionData.state < 0 || m_actionData.state >= m_actionData.states.size())
            setState(0);
    }
    const QJsonArray catalogueStates = VTPluginManager::instance()
                                           ->findActionDataFromPluginByUUID(m_actionData.uuid)
                                           .value(QLatin1String("States"))
                                           .toArray();
    if (!catalogueStates.isEmpty()) {
        if (m_actionData.uuid == kKnobOperatingGroup && m_selectedItemIndex != -1) {
            QJsonArray states;
            for (int i = 0; i < m_actionData.states.size(); ++i)
                states.append(QJsonObject {{QStringLiteral("Image"), kKnobItemResetImage}});
            setStates(states);
        } else if (m_selectedItemIndex == -1) {
            QJsonArray states = m_actionData.states;
            // States beyond the catalogue's keep their pictures.
            for (int i = 0; i < states.size() && i < catalogueStates.size(); ++i) {
                QJsonObject state = states.at(i).toObject();
                state.insert(
                    QStringLiteral("Image"), catalogueStates.at(i).toObject().value(QLatin1String("Image")).toString());
                states.replace(i, state);
            }
            setStates(states);
        }
    }
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
}

QString VTActionCanvasLabel::getMultimediaActionImage(int actionIndex) const
{
    const bool knob = vt::actions::isController(m_controller, vt::actions::Controller::Knob);
    const bool stripPictures
        = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).pictureSet == kTouchStripPictureSet;
    switch (actionIndex) {
    case 0:
        if (!knob)
            return QStringLiteral("Images/btn_media_prev_track");
        return stripPictures ? QStringLiteral("Images/RV70_btn_media_volume.png")
                             : QStringLiteral("Images/btn_media_volume");
    case 1:
    case 22:
        return knob && stripPictures ? QStringLiteral("Images/RV70_btn_media_play_pause")
                                     : QStringLiteral("Images/btn_media_play_pause");
    case 18:
        return stripPictures ? QStringLiteral("Images/RV70_btn_media_volume")
                             : QStringLiteral("Images/btn_media_volume");
    default:
        return multimediaImages().value(actionIndex);
    }
}

QString VTActionCanvasLabel::getDeviceBrightnessActionImage(int actionIndex) const
{
    const QString pictureSet = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).pictureSet;
    const bool knob = vt::actions::isController(m_controller, vt::actions::Controller::Knob);
    if (actionIndex == 0) {
        if (knob && (pictureSet == kTouchStripPictureSet || pictureSet == kThreeKnobPictureSet))
            return QStringLiteral("Images/%1_btn_keybrightness_increase").arg(pictureSet);
        return QStringLiteral("Images/btn_keybrightness_increase");
    }
    if (actionIndex == 1)
        return QStringLiteral("Images/btn_keybrightness_decrease");
    return {};
}

QString VTActionCanvasLabel::getDevicePageChangeActionImage() const
{
    if (ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).pictureSet == kTouchStripPictureSet) {
        const int page = getCurrentPags();
        if (page >= 1 && page <= 6)
            return QStringLiteral("Images/RV70_changePage%1").arg(page);
    }
    return QStringLiteral("Images/changePage");
}

int VTActionCanvasLabel::getDeviceBrightnessActionIndex() const
{
    return getSettings().value(QLatin1String("actionIdx")).toInt(0);
}

QString VTActionCanvasLabel::getCustomImagesAbsolutePath(const QString& image)
{
    const QString folder = QDir::toNativeSeparators(m_currentProfilePath + QStringLiteral("/Images/"));
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    if (image != QLatin1String("state0.png"))
        return folder + image;

    const QString oldPath = getOldCustomImagesAbsolutePath(image);
    if (!QFileInfo::exists(oldPath))
        return folder + image;
    const QString newName
        = VTProfileManager::instance()->getCustomImagesName(m_currentProfilePath, QStringLiteral("png"));
    // A failed copy keeps the old file and the old name, so nothing is lost.
    if (!Utilities::copyFileToPath(oldPath, folder + newName, false))
        return folder + image;
    Utilities::deleteFile(oldPath);
    // Only the state that names "state0.png" takes the new name; another state's picture is never overwritten.
    const int state = m_actionData.state;
    if (m_selectedItemIndex == -1 && getImage(state) == image) {
        setImage(newName);
    } else {
        for (int i = 0; i < m_actionData.states.size(); ++i) {
            QJsonObject object = m_actionData.states.at(i).toObject();
            if (object.value(QLatin1String("Image")).toString() != image)
                continue;
            object.insert(QStringLiteral("Image"), newName);
            m_actionData.states.replace(i, object);
            saveActionData();
            break;
        }
    }
    return folder + newName;
}

QString VTActionCanvasLabel::customImagePathToRead(const QString& image)
{
    if (image == QLatin1String("state0.png"))
        return getCustomImagesAbsolutePath(image);
    return QDir::toNativeSeparators(m_currentProfilePath + QStringLiteral("/Images/")) + image;
}

QString VTActionCanvasLabel::getOldCustomImagesAbsolutePath(const QString& image) const
{
    return QDir::toNativeSeparators(
        QStringLiteral("%1/%2,%3/CustomImages/%4").arg(m_currentProfilePath).arg(m_column).arg(m_row).arg(image));
}

void VTActionCanvasLabel::removeCustomImages()
{
    removeCustomImagesExcept(QString());
}

void VTActionCanvasLabel::removeCustomImagesExcept(const QString& keep)
{
    const auto kept = [&keep](const QString& path) {
        return !keep.isEmpty() && QFileInfo(path).canonicalFilePath() == QFileInfo(keep).canonicalFilePath();
    };
    const QString oldFolder = QDir::toNativeSeparators(
        QStringLiteral("%1/%2,%3/CustomImages").arg(m_currentProfilePath).arg(m_column).arg(m_row));
    QDirIterator files(oldFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!kept(file))
            Utilities::deleteFile(file);
    }

    for (const QJsonValue& value : std::as_const(m_actionData.states)) {
        const QString image = value.toObject().value(QLatin1String("Image")).toString();
        const QString path = customImageFileToDelete(image);
        if (!path.isEmpty() && !kept(path))
            Utilities::deleteFile(path);
    }
}

FileInformation VTActionCanvasLabel::getFileInformation(const QString& path)
{
    const QFileInfo info(path);
    FileInformation record;
    record.baseName = info.baseName();
    record.fileName = info.fileName();
    record.folderPath = info.absolutePath();
    record.filePath = path;
    record.sourceFilePath = path;
    record.targetFilePath = path;
    if (info.isSymLink() || (info.isFile() && info.isExecutable())) {
        record.targetFilePath = info.canonicalFilePath();
        if (record.targetFilePath.isEmpty() || !QFileInfo::exists(record.targetFilePath))
            record.targetFilePath = path;
        record.fileName = QFileInfo(record.targetFilePath).fileName();
    }
    record.icon = ApplicationIcon::getApplicationIcon(record.targetFilePath);
    return record;
}
