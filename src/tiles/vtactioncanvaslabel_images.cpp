// State pictures, the built-in picture tables and the page's custom picture files of the key tile.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "platform/pathcomponent.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tilecustomimages.h"
#include "tiles/tileuuids.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

using namespace vt::tiles;

namespace {

// Picture given to each state when an item of a knob group is reset.
const QString kKnobItemResetImage = QStringLiteral("Images/RV70_Knob_btn_custom_trigger_hotkey");

} // namespace

// Writes the picture either into the selected item (m_selectedItemIndex other than -1) or into the
// tile's own action. The movie is stopped first, and each way out starts it again, including those
// where nothing was written; a new early return has to do the same.
void VTActionCanvasLabel::setImage(const QString& image)
{
    tryToStopMotionGraphMovie();
    if (m_selectedItemIndex != -1) {
        QJsonObject item = getMultiActionItemData(m_selectedItemIndex);
        // A "State" inside Settings wins over the one beside it. With State 0 on the item and
        // State 1 in its Settings, the picture goes into States[1].
        int state = item.value(QLatin1String("State")).toInt(0);
        const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
        if (settings.contains(QLatin1String("State")))
            state = settings.value(QLatin1String("State")).toInt(0);
        QJsonArray states = item.value(QLatin1String("States")).toArray();
        // A state outside the list leaves the item as it was. Qt's JSON values are copies, so the
        // changed object must be put back into the array, the array into the item and the item
        // into the tile.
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
    // With no matching state there is no place to write, so nothing is saved and no file is
    // deleted.
    if (state < 0 || state >= m_actionData.states.size()) {
        tryToStartMotionGraphMovie();
        return;
    }
    QString key = QStringLiteral("Image");
    // A hotkey switch has a separate picture for each phase in the same state object: Index 1
    // writes "Image1", 0 or a missing Index writes "Image0", and -1 writes "Image". Any other
    // Index gives an empty key, which leaves the pictures unchanged.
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
    const QString previousFile = TileCustomImages::fileToDelete(m_currentProfilePath, previous);
    if (!key.isEmpty())
        object.insert(key, image);
    m_actionData.states.replace(state, object);
    // The old file goes only when the name really changed and nothing else still names it. Setting
    // the same picture again therefore keeps its file. The check runs after the new name has been
    // put into the states.
    if (!previousFile.isEmpty() && previous != image && !m_model.imageStillNamed(previous, -1, QString()))
        Utilities::deleteFile(previousFile);
    saveActionData();

    const QString modelKey = getCurrentDeviceUUID();
    // On these devices a page-change knob has to look the same on each page, so the complete
    // action data is written to all pages of the profile, not just the picture name.
    if (m_actionData.uuid == kPageChange && vt::actions::isController(m_controller, vt::actions::Controller::Knob)
        && ModelCatalogue::instance().isPageChangeKnobDevice(modelKey)) {
        // The pages of the scene this tile's own device shows, not of whichever device is current in the window.
        const QJsonArray pages = VTProfileManager::instance()
                                     ->getProfilePages(m_mainProfileName, m_mainProfilePath)
                                     .value(QLatin1String("Pages"))
                                     .toArray();
        for (const QJsonValue& page : pages) {
            const QString name = page.toString();
            // The name becomes part of a folder path below, so an entry that is not a plain path
            // component is skipped.
            if (!PathComponent::isPlain(name))
                continue;
            // The page that bears the main profile's own name lives in the main folder, while the
            // others are subfolders of "profiles".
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
    // Only the tile's own picture is cleaned up here. A state outside the list is set to 0 before
    // the states are rewritten.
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
        // Each state is replaced by an object that holds nothing but the picture, so its other
        // fields are dropped. The number of states stays the same.
        if (m_actionData.uuid == kKnobOperatingGroup && m_selectedItemIndex != -1) {
            QJsonArray states;
            for (int i = 0; i < m_actionData.states.size(); ++i)
                states.append(QJsonObject {{QStringLiteral("Image"), kKnobItemResetImage}});
            setStates(states);
        } else if (m_selectedItemIndex == -1) {
            QJsonArray states = m_actionData.states;
            // States beyond the catalogue's keep their pictures.
            for (int i = 0; i < states.size() && i < catalogueStates.size(); ++i) {
                // Only "Image" is overwritten and the state's other fields stay. With three states
                // here and two in the catalogue, the first two are reset and the third is
                // untouched.
                QJsonObject state = states.at(i).toObject();
                state.insert(
                    QStringLiteral("Image"), catalogueStates.at(i).toObject().value(QLatin1String("Image")).toString());
                states.replace(i, state);
            }
            setStates(states);
        }
    }
    // The redraw also happens when the plugin manager has no states for this UUID.
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
}

// Returns the full path for a picture name and creates the page's Images folder if needed. Any
// name but "state0.png" is simply appended, without checking that the file exists. "state0.png"
// may still lie in the old layout, found by column and row; it is then moved under a fresh name,
// so the returned path can end in a different name from the one asked for.
QString VTActionCanvasLabel::getCustomImagesAbsolutePath(const QString& image)
{
    const QString folder = QDir::toNativeSeparators(m_currentProfilePath + QStringLiteral("/Images/"));
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    if (image != QLatin1String("state0.png"))
        return folder + image;

    const QString oldPath = TileCustomImages::oldLayoutPath(m_currentProfilePath, m_column, m_row, image);
    if (!QFileInfo::exists(oldPath))
        return folder + image;
    const QString newName
        = VTProfileManager::instance()->getCustomImagesName(m_currentProfilePath, QStringLiteral("png"));
    // A failed copy keeps the old file and the old name, so nothing is lost.
    if (!Utilities::copyFileToPath(oldPath, folder + newName, false))
        return folder + image;
    // The old file is deleted only once its copy is in place.
    Utilities::deleteFile(oldPath);
    // Only the state that names "state0.png" takes the new name; another state's picture is never overwritten.
    const int state = m_actionData.state;
    // When the current state names the picture, setImage does the renaming and saving. Otherwise
    // the first state with that name is changed directly and the loop stops there, leaving later
    // states alone.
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

// Only "state0.png" takes the route that can create folders, move a file and change the action.
// For other names the path is put together without touching the disk.
QString VTActionCanvasLabel::customImagePathToRead(const QString& image)
{
    if (image == QLatin1String("state0.png"))
        return getCustomImagesAbsolutePath(image);
    return QDir::toNativeSeparators(m_currentProfilePath + QStringLiteral("/Images/")) + image;
}

void VTActionCanvasLabel::removeCustomImages()
{
    removeCustomImagesExcept(QString());
}

// The states passed on are those of the whole action, so pictures of states not currently shown
// are covered too.
void VTActionCanvasLabel::removeCustomImagesExcept(const QString& keep)
{
    TileCustomImages::removeAllExcept(m_currentProfilePath, m_column, m_row, m_actionData.states, keep);
}
