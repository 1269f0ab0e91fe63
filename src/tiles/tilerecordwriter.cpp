/*
 * Changes a tile's record in the shared TileModel and, for all edits but two, hands the whole
 * record to the profile store at once. The setters funnel down: title parameters go through
 * setOwnStatesValue(), settings and pictures through the model's put methods, and each path ends
 * in save(). install() and blank() are the two that replace the record without saving, so their
 * caller decides what happens next. Picture edits also delete custom picture files, but only after
 * checking that no other state still names them.
 */
#include "tiles/tilerecordwriter.h"

#include "actions/actionregistry.h"
#include "actions/hotkeyrecords.h"
#include "editions/modelcatalogue.h"
#include "platform/pathcomponent.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tilecustomimages.h"
#include "tiles/tilepicturesender.h"
#include "tiles/tileuuids.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonValue>

using namespace vt::tiles;

namespace {

constexpr int kMinimumFontSize = 6;
constexpr int kMaximumFontSize = 42;
// Shared by resetImages(), which writes it, and canResetImage(), which compares with it, so both
// agree on the default picture while an item of a knob group is selected.
const QString kKnobItemResetImage = QStringLiteral("Images/RV70_Knob_btn_custom_trigger_hotkey");

// Every key is written out, empty ones too. blank() puts exactly one of these into the record, so
// state 0 exists for the setters that write into states.
QJsonObject defaultStateObject()
{
    QJsonObject state;
    state.insert(QStringLiteral("Image"), QString());
    state.insert(QStringLiteral("MultiActionImage"), QString());
    state.insert(QStringLiteral("Name"), QString());
    state.insert(QStringLiteral("Title"), QString());
    state.insert(QStringLiteral("ShowTitle"), true);
    state.insert(QStringLiteral("TitleColor"), QStringLiteral("#ffffff"));
    state.insert(QStringLiteral("TitleAlignment"), QStringLiteral("bottom"));
    state.insert(QStringLiteral("FontFamily"), Utilities::getSoftwareDefaultFontFamily());
    state.insert(QStringLiteral("FontStyle"), QStringLiteral("Regular"));
    state.insert(QStringLiteral("FontSize"), 8);
    state.insert(QStringLiteral("FontUnderline"), false);
    return state;
}

// The absent value counts only when the key is missing. A key that is present but not a boolean
// reads as false, even where absent is true.
bool catalogueFlag(const QJsonObject& entry, const QString& key, bool absent)
{
    return entry.contains(key) ? entry.value(key).toBool(false) : absent;
}

// Without a "States" array the result is empty: resetImages() then writes no default pictures, and
// canResetImage() answers true because no state index lies inside it.
QJsonArray catalogueStates(const QString& uuid)
{
    return VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid).value(QLatin1String("States")).toArray();
}

} // namespace

// Only references are kept, so host, model and sender must outlive the writer, and whatever the
// tile changes in the model goes out with the next save.
TileRecordWriter::TileRecordWriter(Host& host, TileModel& model, TilePictureSender& sender)
    : m_host(host)
    , m_model(model)
    , m_sender(sender)
{ }

// The record is filed under the model's profile name and path, so these must already name the
// tile's page when any saving setter is called.
void TileRecordWriter::save()
{
    m_sender.noteFilesChanged();
    // The store logs its own failures; the tile keeps the changed record either way.
    VTProfileManager::instance()->onInsertAction(m_model.profileName, m_model.profilePath, m_model.record);
}

QString TileRecordWriter::context()
{
    // A blank record must stop here, or merely asking for its context would give it an identifier
    // and save it.
    if (m_model.record.uuid.isEmpty())
        return {};
    QString actionID = m_model.actionID();
    if (actionID.isEmpty()) {
        actionID = VTProfileManager::instance()->getTheUniqueActionID();
        // Stored and saved before use, so the next call finds the same identifier instead of
        // drawing a new one.
        setActionID(actionID);
    }
    return TilePluginEvents::contextOf(actionID);
}

void TileRecordWriter::titleParametersDidChange()
{
    // Fetched first because it may create the identifier; the event object is then built from a
    // model that already holds it. The size reported is that of state 0, whatever state is
    // current.
    const QString ownContext = context();
    pluginEvents().titleParametersDidChange(ownContext, titleFontSize(0));
}

// ---- installing and blanking ----

void TileRecordWriter::install(const ActionData& action)
{
    ActionData& record = m_model.record;
    record = action;
    m_sender.noteFilesChanged();
    // The action may arrive with the coordinates of another place. They are replaced by those of
    // this tile's location on its keypad model, so the record is filed under this tile.
    const QPair<int, int> coordinates = Utilities::getCoordinatesByLocation(m_host.modelKey(), m_model.location);
    m_model.column = coordinates.first;
    m_model.row = coordinates.second;
    record.coordinates = ActionData::coordinatesKey(m_model.column, m_model.row);

    // Null once the plugin manager is released at quitting: no plugin is found any more.
    VTPluginManager* plugins = VTPluginManager::instance();
    m_model.pluginFilePath = plugins ? plugins->findPluginPathByUUID(record.uuid) : QString();
    // The catalogue's flags replace the record's own only when the plugin is found and its file
    // exists; otherwise the flags that came with the action stay.
    if (plugins && !record.uuid.isEmpty() && !m_model.pluginFilePath.isEmpty()
        && QFileInfo::exists(m_model.pluginFilePath)) {
        const QJsonObject entry = plugins->findActionDataFromPluginByUUID(record.uuid);
        record.supportedInMultiActions = catalogueFlag(entry, QStringLiteral("SupportedInMultiActions"), true);
        record.disableCaching = catalogueFlag(entry, QStringLiteral("DisableCaching"), false);
        record.visibleInActionsList = catalogueFlag(entry, QStringLiteral("VisibleInActionsList"), true);
        record.userTitleEnabled = catalogueFlag(entry, QStringLiteral("UserTitleEnabled"), true);
    }
}

void TileRecordWriter::blank()
{
    m_model.display.text.clear();
    m_model.display.imageData.clear();
    m_model.display.target = 0;
    const QPair<int, int> coordinates = Utilities::getCoordinatesByLocation(m_host.modelKey(), m_model.location);
    m_model.column = coordinates.first;
    m_model.row = coordinates.second;
    // The fresh record drops everything, its coordinates included, so the coordinates and the
    // default state have to be put in after this line.
    m_model.record = ActionData();
    m_sender.noteFilesChanged();
    m_model.record.coordinates = ActionData::coordinatesKey(m_model.column, m_model.row);
    m_model.record.states = QJsonArray {defaultStateObject()};
    m_model.pluginFilePath.clear();
}

// ---- identifiers, items, settings, states ----

void TileRecordWriter::setActionID(const QString& actionID)
{
    m_model.putActionID(actionID);
    save();
}

void TileRecordWriter::setItems(const QJsonArray& actions)
{
    m_model.record.actions = actions;
    save();
}

void TileRecordWriter::setItem(const QJsonObject& item, int index)
{
    m_model.putItem(item, index);
    save();
}

void TileRecordWriter::setItemSettings(const QJsonObject& settings, int index)
{
    m_model.putItemSettings(settings, index);
    save();
}

void TileRecordWriter::setItemDelays(const QJsonObject& delays, int index)
{
    m_model.putItemDelays(delays, index);
    save();
}

void TileRecordWriter::setSettings(const QJsonObject& settings)
{
    m_model.putSettings(settings);
    save();
}

// Writes the record itself rather than going through TileModel::putSettings(), so the selected
// item plays no part.
void TileRecordWriter::setOwnSettings(const QJsonObject& settings)
{
    m_model.record.settings = settings;
    save();
}

void TileRecordWriter::setState(int state)
{
    m_model.putState(state);
    save();
}

void TileRecordWriter::setStates(const QJsonArray& states)
{
    m_model.putStates(states);
    save();
}

void TileRecordWriter::setPageIndex(int pageIndex)
{
    // The own action's, so an item never takes the action's page.
    QJsonObject settings = m_model.record.settings;
    settings.insert(QStringLiteral("PageIndex"), pageIndex);
    setOwnSettings(settings);
}

void TileRecordWriter::setActionProfileUUID(const QString& profileUUID)
{
    QJsonObject settings = m_model.settings();
    // A missing key reads as an empty string, so comparing values is not enough. With empty
    // settings and an empty profileUUID the values match, yet the key is still written and saved;
    // a second such call returns here without saving.
    if (settings.value(QLatin1String("ProfileUUID")).toString() == profileUUID
        && settings.contains(QLatin1String("ProfileUUID")))
        return;
    settings.insert(QStringLiteral("ProfileUUID"), profileUUID);
    setSettings(settings);
}

void TileRecordWriter::resetHotkeyRecord(int n)
{
    const bool severalRecords = vt::actions::isController(m_model.controller, vt::actions::Controller::Knob)
        || m_model.record.uuid == kHotkeySwitch;
    setSettings(vt::actions::HotkeyRecords::resetRecord(m_model.settings(), n, severalRecords));
}

// ---- title parameters ----

void TileRecordWriter::setOwnStatesValue(const QString& key, const QJsonValue& value)
{
    m_model.putOwnStatesValue(key, value);
    titleParametersDidChange();
    save();
}

// The own record's userTitleEnabled decides for both targets. The own title goes into every own
// state and raises the event; an item's title is only stored and saved.
void TileRecordWriter::setTitle(const QString& title)
{
    if (!m_model.record.userTitleEnabled)
        return;
    if (!m_model.isItemSelected()) {
        setOwnStatesValue(QStringLiteral("Title"), title);
        return;
    }
    m_model.putSelectedItemTitle(title);
    save();
}

// The argument is the state of a "hide" box, hence the inversion: Checked stores false, while
// Unchecked and PartiallyChecked store true.
void TileRecordWriter::setShowTitle(Qt::CheckState hideTitle)
{
    setOwnStatesValue(QStringLiteral("ShowTitle"), hideTitle != Qt::Checked);
}

void TileRecordWriter::setTitleColor(const QColor& color)
{
    // HexRgb leaves out the alpha channel, so a half-transparent red is stored as "#ff0000".
    setOwnStatesValue(QStringLiteral("TitleColor"), color.name(QColor::HexRgb));
}

void TileRecordWriter::setTitleAlignment(int alignment)
{
    setOwnStatesValue(QStringLiteral("TitleAlignment"), TileModel::alignmentName(alignment));
}

void TileRecordWriter::setTitleFontFamily(const QString& family)
{
    if (!family.isEmpty())
        setOwnStatesValue(QStringLiteral("FontFamily"), family);
}

// Weight and slant share the one "FontStyle" string, so the italic part is read from state 0 and
// combined with the new weight; the result then goes into every state. setTitleItalic() does the
// same the other way round.
void TileRecordWriter::setTitleBold(bool bold)
{
    setOwnStatesValue(QStringLiteral("FontStyle"), TileModel::fontStyleName(bold, m_model.titleItalic(0)));
}

void TileRecordWriter::setTitleItalic(bool italic)
{
    setOwnStatesValue(QStringLiteral("FontStyle"), TileModel::fontStyleName(m_model.titleBold(0), italic));
}

void TileRecordWriter::setTitleFontSize(int size)
{
    // Both bounds are accepted: 6 and 42 are stored, while 5 and 43 change nothing, raise no event
    // and save nothing.
    if (size >= kMinimumFontSize && size <= kMaximumFontSize)
        setOwnStatesValue(QStringLiteral("FontSize"), size);
}

void TileRecordWriter::setTitleUnderline(bool underline)
{
    setOwnStatesValue(QStringLiteral("FontUnderline"), underline);
}

int TileRecordWriter::titleFontSize(int state) const
{
    return m_model.titleFontSize(state, ModelCatalogue::instance().modelOrBlank(m_host.modelKey()).titleFontSize);
}

// ---- state pictures and custom picture files ----

void TileRecordWriter::setImage(const QString& image)
{
    m_host.stopOwnAnimation();
    ActionData& record = m_model.record;
    if (m_model.isItemSelected()) {
        QJsonObject item = m_model.item(m_model.selectedItemIndex);
        int state = item.value(QLatin1String("State")).toInt(0);
        const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
        // A "State" in the item's settings outranks the item's own. With "State" 0 on the item and
        // 1 in its settings, state 1 gets the picture. The own action below follows the same rule.
        if (settings.contains(QLatin1String("State")))
            state = settings.value(QLatin1String("State")).toInt(0);
        QJsonArray states = item.value(QLatin1String("States")).toArray();
        if (state >= 0 && state < states.size()) {
            QJsonObject object = states.at(state).toObject();
            object.insert(QStringLiteral("Image"), image);
            states.replace(state, object);
            item.insert(QStringLiteral("States"), states);
            setItem(item, m_model.selectedItemIndex);
        }
        m_host.startOwnAnimation();
        return;
    }

    int state = record.state;
    if (record.settings.contains(QLatin1String("State")))
        state = record.settings.value(QLatin1String("State")).toInt(0);
    if (state < 0 || state >= record.states.size()) {
        m_host.startOwnAnimation();
        return;
    }
    QString key = QStringLiteral("Image");
    // A hotkey switch keeps several pictures in one state object, chosen by "Index": 1 writes
    // "Image1", 0 or a missing value "Image0", -1 "Image". Any other index, such as 2, leaves the
    // key empty, and no picture is inserted.
    if (record.uuid == kHotkeySwitch) {
        const int phase = record.settings.value(QLatin1String("Index")).toInt(0);
        key = phase == 1  ? QStringLiteral("Image1")
            : phase == 0  ? QStringLiteral("Image0")
            : phase == -1 ? QStringLiteral("Image")
                          : QString();
    }
    QJsonObject object = record.states.at(state).toObject();
    // The picture being replaced is the one at the written place, which need not be the record's State nor "Image".
    const QString previous = key.isEmpty() ? QString() : object.value(key).toString();
    const QString previousFile = TileCustomImages::fileToDelete(m_model.profilePath, previous);
    if (!key.isEmpty())
        object.insert(key, image);
    record.states.replace(state, object);
    // Checked after the state was replaced, so the written place no longer counts as naming the
    // old picture and no place has to be excluded from the search. Setting the same picture again
    // must not delete its file, hence the comparison with image.
    if (!previousFile.isEmpty() && previous != image && !m_model.imageStillNamed(previous, -1, QString()))
        Utilities::deleteFile(previousFile);
    save();

    // Such an action has a copy in every page profile of the scene, and the save above reached
    // only the tile's own page. The loop stores the same record under each page, or the knob would
    // show different pictures from page to page.
    if (standsOnEveryPage(m_model, m_host.modelKey(), record.uuid)) {
        // The pages of the scene this tile's own device shows, not of whichever device is current in the window.
        const QJsonArray pages = VTProfileManager::instance()
                                     ->getProfilePages(m_model.mainProfileName, m_model.mainProfilePath)
                                     .value(QLatin1String("Pages"))
                                     .toArray();
        for (const QJsonValue& page : pages) {
            const QString name = page.toString();
            // The name becomes part of a path below, so a name that is not a plain path component
            // is skipped.
            if (!PathComponent::isPlain(name))
                continue;
            // The main page lives in the scene's own folder and the others below its "profiles"
            // folder: with main path "S", page "P" is stored in "S/profiles/P".
            const QString path = name == m_model.mainProfileName
                ? m_model.mainProfilePath
                : QDir::toNativeSeparators(m_model.mainProfilePath + QStringLiteral("/profiles/") + name);
            VTProfileManager::instance()->onInsertAction(name, path, record);
        }
    }
    m_host.startOwnAnimation();
}

void TileRecordWriter::resetImages()
{
    const ActionData& record = m_model.record;
    if (!m_model.isItemSelected()) {
        // Runs while the state still names the custom picture; once the catalogue's name is
        // written over it, the file could no longer be found from the record.
        removeOldImage();
        if (record.state < 0 || record.state >= record.states.size())
            setState(0);
    }
    const QJsonArray catalogue = catalogueStates(record.uuid);
    if (catalogue.isEmpty())
        return;
    // With an item selected only a knob group gets new pictures, all of them the fixed one. Other
    // actions with a selected item pass both branches and keep theirs.
    if (record.uuid == kKnobOperatingGroup && m_model.isItemSelected()) {
        QJsonArray states;
        for (int i = 0; i < record.states.size(); ++i)
            states.append(QJsonObject {{QStringLiteral("Image"), kKnobItemResetImage}});
        setStates(states);
    } else if (!m_model.isItemSelected()) {
        QJsonArray states = record.states;
        // States beyond the catalogue's keep their pictures.
        for (int i = 0; i < states.size() && i < catalogue.size(); ++i) {
            // Working on a copy of the state object keeps its title and font values; only "Image"
            // changes.
            QJsonObject state = states.at(i).toObject();
            state.insert(QStringLiteral("Image"), catalogue.at(i).toObject().value(QLatin1String("Image")).toString());
            states.replace(i, state);
        }
        setStates(states);
    }
}

void TileRecordWriter::removeOldImage()
{
    const int state = m_model.record.state;
    if (state < 0 || state >= m_model.record.states.size())
        return;
    const QString image = m_model.ownState(state).value(QLatin1String("Image")).toString();
    const QString path = TileCustomImages::fileToDelete(m_model.profilePath, image);
    // The state still names the picture at this point, so its own "Image" is left out of the
    // search; otherwise the file would always count as in use.
    if (path.isEmpty() || m_model.imageStillNamed(image, state, QStringLiteral("Image")))
        return;
    Utilities::deleteFile(path);
}

// A state outside the catalogue has no default to compare with, so a reset is offered. Inside it,
// a reset is offered only when the picture differs from the default.
bool TileRecordWriter::canResetImage() const
{
    const QJsonArray catalogue = catalogueStates(m_model.record.uuid);
    const int state = m_model.record.state;
    if (state < 0 || state >= catalogue.size())
        return true;
    QString defaultImage = catalogue.at(state).toObject().value(QLatin1String("Image")).toString();
    if (m_model.record.uuid == kKnobOperatingGroup && m_model.isItemSelected())
        defaultImage = kKnobItemResetImage;
    return m_model.image(state) != defaultImage;
}

QString TileRecordWriter::customImagePath(const QString& image)
{
    const QString& profilePath = m_model.profilePath;
    const QString folder = QDir::toNativeSeparators(profilePath + QStringLiteral("/Images/"));
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    if (image != QLatin1String("state0.png"))
        return folder + image;

    // The old location is derived from column and row, so the model's coordinates must be set
    // before this is called.
    const QString oldPath = TileCustomImages::oldLayoutPath(profilePath, m_model.column, m_model.row, image);
    if (!QFileInfo::exists(oldPath))
        return folder + image;
    const QString newName = VTProfileManager::instance()->getCustomImagesName(profilePath, QStringLiteral("png"));
    // A failed copy keeps the old file and the old name, so nothing is lost.
    if (!Utilities::copyFileToPath(oldPath, folder + newName, false))
        return folder + image;
    Utilities::deleteFile(oldPath);
    // Only the state that names "state0.png" takes the new name; another state's picture is never overwritten.
    ActionData& record = m_model.record;
    // The current state's new name goes through setImage(), which also restarts the animation and
    // updates the other pages where needed. The loop below serves a tile with a selected item, or
    // one whose current state shows another picture.
    if (!m_model.isItemSelected() && m_model.image(record.state) == image) {
        setImage(newName);
    } else {
        for (int i = 0; i < record.states.size(); ++i) {
            QJsonObject object = record.states.at(i).toObject();
            if (object.value(QLatin1String("Image")).toString() != image)
                continue;
            object.insert(QStringLiteral("Image"), newName);
            record.states.replace(i, object);
            save();
            break;
        }
    }
    return folder + newName;
}

QString TileRecordWriter::customImagePathToRead(const QString& image)
{
    // For this one name reading takes the full route, so the folder may be made, the old file
    // moved and the record saved.
    if (image == QLatin1String("state0.png"))
        return customImagePath(image);
    return QDir::toNativeSeparators(m_model.profilePath + QStringLiteral("/Images/")) + image;
}

void TileRecordWriter::removeCustomImagesExcept(const QString& keep)
{
    TileCustomImages::removeAllExcept(m_model.profilePath, m_model.column, m_model.row, m_model.record.states, keep);
}

// The UUID is passed apart from the model, so the question can also be put for an action the
// record does not hold.
bool TileRecordWriter::standsOnEveryPage(const TileModel& model, const QString& modelKey, const QString& uuid)
{
    return uuid == kPageChange && vt::actions::isController(model.controller, vt::actions::Controller::Knob)
        && ModelCatalogue::instance().isPageChangeKnobDevice(modelKey);
}

QByteArray TileRecordWriter::pngBytes(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG loses nothing at any quality; 100 asks Qt for the least compression, which gives larger
    // bytes in less time.
    image.save(&buffer, "png", 100);
    return bytes;
}
