/*
 * Works out what a tile shows as a picture, a title and an optional level bar, gathered into one
 * recipe. The main path, recipe(), takes the first source that applies: removed-plugin picture,
 * run-time picture bytes, the selected item of a knob group, then the picture of the current
 * state. State and item pictures are looked up by name, in places tried one after another, and
 * decoded through TilePictureCache. Building a recipe is not read-only: a bad state index or image
 * name is corrected in the model's record and the host is told to save it. The volume reader is
 * shared by all recipes.
 */
#include "tiles/tilepicturerecipe.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/system/volumecontroller.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/plugindata.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/builtinpicturenames.h"
#include "tiles/pluginremovedimage.h"
#include "tiles/tileuuids.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>
#include <utility>

using namespace vt::tiles;

namespace {

constexpr int kLargeKeyPixels = 140;
constexpr int kSmallKeyPixels = 80;
const QString kDefaultActionImage = QStringLiteral(":/images/defaultActionImage.png");

// The system's own levels unless a test sets another reader.
int systemVolume(bool microphone)
{
    const VolumeController volume;
    return microphone ? volume.getMicrophoneVolume() : volume.getLoudspeakerVolume();
}

// Atomic, so a reader can be swapped by setVolumeReader while levelBarLevel loads it on another
// thread.
std::atomic<TilePictureRecipe::VolumeReader> g_volumeReader {&systemVolume};

// Only the prefix is looked at, in either letter case, so a match does not promise that the data
// decodes.
bool isDataUri(const QString& name)
{
    return name.startsWith(QLatin1String("data:image"), Qt::CaseInsensitive);
}

QImage loadDataUri(const QString& name)
{
    return TilePictureCache::decode(Utilities::getImageFromDataURIScheme(name));
}

// An empty folder would give "/name" at the root, so callers make sure the folder is not empty
// before they come here.
QString pluginFile(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

bool isKnob(const TileModel& model)
{
    return vt::actions::isController(model.controller, vt::actions::Controller::Knob);
}

} // namespace

TilePictureRecipe::TilePictureRecipe(TileModel& model, Host& host, Place place)
    : m_model(model)
    , m_host(host)
    , m_place(std::move(place))
{ }

void TilePictureRecipe::setVolumeReader(VolumeReader reader)
{
    // A null reader is accepted: levelBarLevel then reports -1 as the volume. Null does not bring
    // back the system's reader.
    g_volumeReader = reader;
}

const QImage& TilePictureRecipe::pluginRemovedPicture()
{
    // Decoded once, on the first call; C++ makes the initialisation of a local static thread-safe,
    // and the returned reference stays valid until the program exits.
    static const QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray(kPluginRemovedImageBase64)), "PNG");
    return image;
}

QString TilePictureRecipe::multimediaImage(const TileModel& model, const QString& modelKey, int actionIndex)
{
    return BuiltInPictureNames::multimedia(
        actionIndex, isKnob(model), ModelCatalogue::instance().modelOrBlank(modelKey).pictureSet);
}

QString TilePictureRecipe::brightnessImage(const TileModel& model, const QString& modelKey, int actionIndex)
{
    return BuiltInPictureNames::brightness(
        actionIndex, isKnob(model), ModelCatalogue::instance().modelOrBlank(modelKey).pictureSet);
}

QString TilePictureRecipe::pageChangeImage(const TileModel& model, const QString& modelKey)
{
    const QString pictureSet = ModelCatalogue::instance().modelOrBlank(modelKey).pictureSet;
    // The page number is looked up only for touch strip picture sets; the others pass -1 and spare
    // the read of the profile's pages.
    return BuiltInPictureNames::pageChange(
        pictureSet, ModelCatalogue::instance().isTouchStripPictureSet(pictureSet) ? pageOf(model) : -1);
}

// The page's position counted from 1, or -1 when the profile is not listed. The loop does not stop
// at a match, so with a duplicate the last one counts: for "a", "b", "a" the name "a" gives 3.
int TilePictureRecipe::pageOf(const TileModel& model)
{
    const QJsonObject pages
        = VTProfileManager::instance()->getProfilePages(model.mainProfileName, model.mainProfilePath);
    const QJsonArray list = pages.value(QLatin1String("Pages")).toArray();
    int page = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toString() == model.profileName)
            page = i + 1;
    }
    return page;
}

bool TilePictureRecipe::isLargeKey(const TileModel& model, const QString& modelKey)
{
    // The location is tested for being negative first, so a tile without a valid place can never
    // equal whatever the coordinate lookup returns.
    return model.location >= 0 && ModelCatalogue::instance().hasLargeKey(modelKey)
        && model.location == Utilities::getLocationByCoordinates(modelKey, 3, 0);
}

// Wraps a picture that takes the place of the state picture. With largeKeySize false the recipe
// keeps the place's key size even on the large key. A null source still gets a size but no title,
// and no level is worked out on this path.
KeyPictureRecipe TilePictureRecipe::runTimeRecipe(const QImage& source, bool largeKeySize) const
{
    KeyPictureRecipe recipe;
    recipe.source = source;
    recipe.size = largeKeySize && isLargeKey() ? QSize(kLargeKeyPixels, kLargeKeyPixels) : m_place.keySize;
    if (!source.isNull())
        recipe.title = title(titleText(true));
    return recipe;
}

// Settles a name first (the state's own, a built-in one, then the plugin catalogue's), then tries
// to load it from several places. A twin skips the top picture, the page-change name and the touch
// strip names. When *runTime comes back true the picture was decoded from the top picture bytes
// without regard to size, and recipe() hands it to runTimeRecipe.
QImage TilePictureRecipe::statePicture(int state, bool twin, const QSize& size, bool* runTime)
{
    *runTime = false;
    const ActionData& record = m_model.record;
    const QString uuid = record.uuid;
    const QByteArray& topPicture = m_model.display.topPictureImage;
    QString name = m_model.image(state);
    if (name.isEmpty()) {
        if (uuid == kMultimedia) {
            const int index = m_model.multimediaActionIndex();
            name = multimediaImage(m_model, m_place.modelKey, index);
            // Here the top picture counts only while the state has no image name of its own, and
            // only for action indexes 0 and 18. For kSystemVolume, further down, it wins even over
            // a name that is set.
            if (!twin && (index == 0 || index == 18) && !topPicture.isEmpty()) {
                *runTime = true;
                return TilePictureCache::decode(topPicture);
            }
        } else if (uuid == kDeviceBrightness) {
            name = brightnessImage(m_model, m_place.modelKey, m_model.deviceBrightnessActionIndex());
        } else if (uuid == kPageChange && !twin) {
            name = pageChangeImage(m_model, m_place.modelKey);
        }
    }
    if (!twin && uuid == kSystemVolume && !topPicture.isEmpty()) {
        *runTime = true;
        return TilePictureCache::decode(topPicture);
    }
    const QString pictureSet = ModelCatalogue::instance().modelOrBlank(m_place.modelKey).pictureSet;
    // Only names under "Images/" are swapped for the touch strip version, so a picture from
    // elsewhere keeps its name. With a picture set "abc" the hotkey name becomes
    // "Images/abc_btn_custom_trigger_hotkey.gif".
    if (!twin && ModelCatalogue::instance().isTouchStripPictureSet(pictureSet) && isKnob(m_model)
        && name.startsWith(QLatin1String("Images/"))) {
        if (uuid == kHotkey)
            name = QStringLiteral("Images/%1_btn_custom_trigger_hotkey.gif").arg(pictureSet);
        else if (uuid == kMicrophone)
            name = QStringLiteral("Images/%1_micUnmuteDefaultAction.png").arg(pictureSet);
    }

    // A data URI that does not decode gives no picture, not the default one.
    if (isDataUri(name))
        return loadDataUri(name);
    VTPluginManager* plugins = VTPluginManager::instance();
    QJsonArray catalogueStates;
    bool catalogueRead = false;
    // Asks the plugin manager at most once per call, and not at all if the picture loads by its
    // own name. The separate flag is needed because an empty array is a valid answer and must not
    // cause a second lookup.
    const auto catalogue = [&]() -> const QJsonArray& {
        if (!catalogueRead) {
            catalogueStates = plugins->findActionDataFromPluginByUUID(uuid).value(QLatin1String("States")).toArray();
            catalogueRead = true;
        }
        return catalogueStates;
    };
    if (name.isEmpty() && state >= 0 && state < catalogue().size())
        name = catalogue().at(state).toObject().value(QLatin1String("Image")).toString();

    const QString& pluginFolder = m_model.pluginFilePath;
    QImage image;
    if (!name.isEmpty())
        image = TilePictureCache::load(m_host.picturePathToRead(name), size);
    if (image.isNull() && !name.isEmpty() && !pluginFolder.isEmpty()) {
        image = TilePictureCache::load(pluginFile(pluginFolder, name), size);
        if (image.isNull())
            image = TilePictureCache::load(pluginFile(pluginFolder, name) + QStringLiteral("@2x"), size);
    }
    // Nothing loaded, so the image names are taken again from the catalogue. This covers every
    // state that has a counterpart there, not just the current one: with three states and two
    // catalogue entries, the first two are rewritten and the third is left alone.
    if (image.isNull() && !catalogue().isEmpty()) {
        QJsonArray states = m_model.record.states;
        for (int i = 0; i < states.size() && i < catalogue().size(); ++i) {
            QJsonObject object = states.at(i).toObject();
            object.insert(
                QStringLiteral("Image"), catalogue().at(i).toObject().value(QLatin1String("Image")).toString());
            states.replace(i, object);
        }
        // Without this comparison, a picture that stays missing would trigger a save each time the
        // tile is drawn.
        if (states != m_model.record.states) {
            m_model.record.states = states;
            m_host.saveRepairedRecord();
        }
        const QString repaired = m_model.image(state);
        if (!repaired.isEmpty() && !pluginFolder.isEmpty())
            image = TilePictureCache::load(pluginFile(pluginFolder, repaired), size);
    }
    // The default picture is for tiles that have an action. With an empty uuid the result stays
    // null, and recipe() turns that into an empty recipe.
    if (image.isNull() && !uuid.isEmpty())
        image = TilePictureCache::load(kDefaultActionImage, size);
    return image;
}

// The first source that is present wins even if it fails to decode: background bytes that hold no
// picture give a recipe with a null source, and the later sources are not tried. The motion graph
// and the knob group's item are considered only for the device.
KeyPictureRecipe TilePictureRecipe::recipe(bool forDevice)
{
    ActionData& record = m_model.record;
    const TileModel::Display& display = m_model.display;
    if (VTPluginManager::isPluginRemoved(m_place.modelKey, record.uuid))
        return runTimeRecipe(pluginRemovedPicture(), false);
    if (!display.backgroundImage.isEmpty())
        return runTimeRecipe(TilePictureCache::decode(display.backgroundImage), true);
    if (forDevice && !display.motionGraphImage.isNull())
        return runTimeRecipe(display.motionGraphImage, false);
    if (!display.imageData.isEmpty())
        return runTimeRecipe(TilePictureCache::decode(display.imageData), true);

    // A state index equal to the number of states names no state either.
    if (record.state >= record.states.size() && record.state != 0) {
        // With two states, index 2 or more falls back to 0. Index 0 with no states at all is let
        // through, otherwise each call would save the record again.
        record.state = 0;
        m_host.saveRepairedRecord();
    }
    const int state = record.state;

    if (forDevice && record.uuid == kKnobOperatingGroup) {
        // A missing setting counts as item 0, and a negative one selects the first item if there
        // is one. An index past the end, say 5 of 3 items, makes itemPicture return null, and the
        // group's own state picture is used below. selectedItemIndex keeps the value set here in
        // either case.
        const int index = record.settings.value(QLatin1String("Index")).toInt(0);
        QImage item;
        if (index >= 0) {
            m_model.selectedItemIndex = index;
            item = itemPicture(index, m_place.keySize);
        } else if (!record.actions.isEmpty()) {
            m_model.selectedItemIndex = 0;
            item = itemPicture(0, m_place.keySize);
        }
        if (!item.isNull()) {
            // Done only once the item has a picture to show; if it has none, the tile's own
            // picture follows and its animation is left running. The item's recipe carries no
            // title and no level bar.
            m_host.stopOwnAnimation();
            KeyPictureRecipe recipe;
            recipe.source = item;
            recipe.size = item.size();
            return recipe;
        }
    }

    KeyPictureRecipe recipe;
    recipe.size = statePictureSize();
    bool runTime = false;
    const QImage image = statePicture(state, false, recipe.size, &runTime);
    if (runTime)
        return runTimeRecipe(image, true);
    // The size already set is dropped too: the caller gets a default recipe.
    if (image.isNull())
        return {};
    recipe.source = image;
    recipe.title = title(titleText(true));
    recipe.levelBar = levelBarLevel(&recipe.level);
    return recipe;
}

// The large key is tested before the list of small keys, so it wins if a location is in both.
QSize TilePictureRecipe::statePictureSize() const
{
    if (isLargeKey())
        return QSize(kLargeKeyPixels, kLargeKeyPixels);
    if (ModelCatalogue::instance().modelOrBlank(m_place.modelKey).smallKeys.contains(m_model.location))
        return QSize(kSmallKeyPixels, kSmallKeyPixels);
    return m_place.keySize;
}

// Names the files that statePicture would try first, in the same order and at the same size, so
// that a picture read ahead matches the later load. The request is empty when the state has no
// file name of its own; built-in names, catalogue names and the "@2x" form are not covered.
TilePictureCache::Request TilePictureRecipe::statePictureFiles()
{
    const QString name = m_model.image(m_model.record.state);
    if (name.isEmpty() || isDataUri(name) || name == QLatin1String("state0.png"))
        return {};
    TilePictureCache::Request request {{m_host.picturePathToRead(name)}, statePictureSize()};
    if (!m_model.pluginFilePath.isEmpty())
        request.paths.append(pluginFile(m_model.pluginFilePath, name));
    return request;
}

// Sources are loaded at their own size and scaled once at the end, so files, data URIs and the
// removed-plugin picture all pass through the same step. An index outside the list returns null at
// once.
QImage TilePictureRecipe::itemPicture(int index, const QSize& target)
{
    const QJsonArray& items = m_model.record.actions;
    if (index < 0 || index >= items.size())
        return {};
    const QJsonObject item = items.at(index).toObject();
    const int state = item.value(QLatin1String("State")).toInt(0);
    const QJsonArray itemStates = item.value(QLatin1String("States")).toArray();
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    VTPluginManager* plugins = VTPluginManager::instance();
    const QString folder = plugins->findPluginPathByUUID(uuid);

    QImage image;
    // A missing folder alone is enough for the removed-plugin picture. If the folder exists, the
    // manifest is sought among third-party plugins, then private ones, and isPluginRemoved is
    // asked only when that manifest lists actions; without any, the item is treated as present.
    bool placeholder = folder.isEmpty() || !QFileInfo::exists(folder);
    if (!placeholder) {
        const QString folderName = QFileInfo(folder).fileName();
        QJsonObject manifest = plugins->getThirdPartyPluginData(folderName);
        if (manifest.isEmpty())
            manifest = plugins->getPrivatePluginData(folderName);
        placeholder
            = !PluginData(manifest).actions.isEmpty() && VTPluginManager::isPluginRemoved(m_place.modelKey, uuid);
    }
    if (placeholder) {
        image = pluginRemovedPicture();
    } else {
        // The item's own states, whichever item is selected: a picture asked for item i is item i's.
        QString name;
        if (state >= 0 && state < itemStates.size())
            name = itemStates.at(state).toObject().value(QLatin1String("Image")).toString();
        if (name.isEmpty() && uuid == kMultimedia)
            name = multimediaImage(m_model, m_place.modelKey, m_model.multimediaActionIndex());
        else if (name.isEmpty() && uuid == kDeviceBrightness)
            name = brightnessImage(m_model, m_place.modelKey, m_model.deviceBrightnessActionIndex());
        if (isDataUri(name)) {
            image = loadDataUri(name);
        } else {
            // The plugin's folder comes before the host's path here, the reverse of statePicture.
            if (!name.isEmpty())
                image = TilePictureCache::load(pluginFile(folder, name));
            if (image.isNull() && !name.isEmpty())
                image = TilePictureCache::load(m_host.picturePathToRead(name));
            if (image.isNull()) {
                const QJsonArray catalogue
                    = plugins->findActionDataFromPluginByUUID(uuid).value(QLatin1String("States")).toArray();
                if (state >= 0 && state < catalogue.size()) {
                    const QString repaired = catalogue.at(state).toObject().value(QLatin1String("Image")).toString();
                    image = TilePictureCache::load(pluginFile(folder, repaired));
                    // The repaired name goes into item i's own state s only.
                    if (state < itemStates.size() && repaired != name) {
                        // Qt's JSON getters return copies, so the change has to be put back level
                        // by level: the object into the states, the states into the item, the item
                        // into the model. Leaving one out would save the old name.
                        QJsonArray states = itemStates;
                        QJsonObject object = states.at(state).toObject();
                        object.insert(QStringLiteral("Image"), repaired);
                        states.replace(state, object);
                        QJsonObject changed = item;
                        changed.insert(QStringLiteral("States"), states);
                        m_model.putItem(changed, index);
                        m_host.saveRepairedRecord();
                    }
                }
            }
        }
    }
    return TilePictureCache::scaled(image, target);
}

// For the device the user's title replaces the shown text; otherwise the two are joined on
// separate lines, so "A" and "B" give "A", a line break, "B". Page tiles return before the title
// settings are consulted.
QString TilePictureRecipe::titleText(bool forDevice) const
{
    const QString uuid = m_model.record.uuid;
    if (uuid == kPageIndicator) {
        const QJsonObject pages
            = VTProfileManager::instance()->getProfilePages(m_model.mainProfileName, m_model.mainProfilePath);
        const QString current = pages.value(QLatin1String("Current")).toString();
        // No current page counts as page 1, whereas a current page that is not in the list gives
        // no text. The first match decides, counted from 1.
        if (current.isEmpty())
            return QStringLiteral("1");
        const QJsonArray list = pages.value(QLatin1String("Pages")).toArray();
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).toString() == current)
                return QString::number(i + 1);
        }
        return {};
    }
    if (uuid == kPageGoto)
        return QString::number(m_model.pageIndex());
    const int target = m_model.display.target;
    if (!m_model.showTitle(0) || (target != 0 && target != 1))
        return {};
    const QString& shown = m_model.display.text;
    QString text = m_model.record.userTitleEnabled ? m_model.title(0) : QString();
    if (forDevice)
        return text.isEmpty() ? shown : text;
    if (!text.isEmpty() && !shown.isEmpty())
        text += QLatin1Char('\n');
    return text + shown;
}

int TilePictureRecipe::titleFontSize() const
{
    return m_model.titleFontSize(0, ModelCatalogue::instance().modelOrBlank(m_place.modelKey).titleFontSize);
}

KeyTitle TilePictureRecipe::title(const QString& text) const
{
    KeyTitle title;
    title.text = text;
    // Without text the font, colour and alignment keep their defaults, as there is nothing to draw
    // with them.
    if (text.isEmpty())
        return title;
    title.baseFont = QGuiApplication::font();
    title.fontFamily = m_model.titleFontFamily(0);
    title.pointSize = titleFontSize();
    title.bold = m_model.titleBold(0);
    title.italic = m_model.titleItalic(0);
    title.underline = m_model.titleUnderline(0);
    title.color = m_model.titleColor(0);
    title.alignment = m_model.titleAlignment(0);
    title.doubled = isLargeKey();
    return title;
}

// *level is written only when the result is true, so a caller must not rely on it after false. A
// true result can still carry -1, when no volume reader is set.
bool TilePictureRecipe::levelBarLevel(int* level) const
{
    if (!ModelCatalogue::instance().modelOrBlank(m_place.modelKey).knobVolumeBar || !isKnob(m_model))
        return false;
    const QString uuid = m_model.record.uuid;
    // Loaded once into a local copy, so the null test and the call below use the same reader even
    // if another thread replaces it in between.
    const VolumeReader reader = g_volumeReader.load();
    const auto volume = [reader](bool microphone) { return reader ? reader(microphone) : -1; };
    if (uuid == kMultimedia || uuid == kSystemVolume) {
        // Both actions show the loudspeaker level only at indexes 0 and 18, the same two for which
        // statePicture accepts a top picture for multimedia.
        const int index = m_model.multimediaActionIndex();
        if (index != 0 && index != 18)
            return false;
        *level = volume(false);
    } else if (uuid == kDeviceBrightness) {
        *level = Utilities::getDeviceBrightness(VTCoreConfiguration::getSoftwareUUID(), m_place.modelKey);
    } else if (uuid == kMicrophone) {
        *level = volume(true);
    } else {
        return false;
    }
    return true;
}
