// The key tile's picture: its sources in order of precedence, the title, the rounded corners and the level bar.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/system/volumecontroller.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/plugindata.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/pluginremovedimage.h"
#include "tiles/tilepicturecache.h"
#include "tiles/tileuuids.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <atomic>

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

std::atomic<VTActionCanvasLabel::VolumeReader> g_volumeReader {&systemVolume};

const QImage& pluginRemovedPicture()
{
    static const QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray(kPluginRemovedImageBase64)), "PNG");
    return image;
}

bool isDataUri(const QString& name)
{
    return name.startsWith(QLatin1String("data:image"), Qt::CaseInsensitive);
}

QImage loadDataUri(const QString& name)
{
    return TilePictureCache::decode(Utilities::getImageFromDataURIScheme(name));
}

QString pluginFile(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

} // namespace

void VTActionCanvasLabel::setVolumeReader(VolumeReader reader)
{
    g_volumeReader = reader;
}

QSize VTActionCanvasLabel::keySize() const
{
    return Utilities::getDeviceSize(getCurrentDeviceUUID(), m_controller, size());
}

bool VTActionCanvasLabel::isLargeKey() const
{
    const QString modelKey = getCurrentDeviceUUID();
    return m_location >= 0 && ModelCatalogue::instance().hasLargeKey(modelKey)
        && m_location == Utilities::getLocationByCoordinates(modelKey, 3, 0);
}

QImage VTActionCanvasLabel::scaledTo(const QImage& image, const QSize& target) const
{
    return TilePictureCache::scaled(image, target);
}

KeyPictureRecipe VTActionCanvasLabel::runTimeRecipe(const QImage& source, bool largeKeySize) const
{
    KeyPictureRecipe recipe;
    recipe.source = source;
    recipe.size = largeKeySize && isLargeKey() ? QSize(kLargeKeyPixels, kLargeKeyPixels) : keySize();
    if (!source.isNull())
        recipe.title = titleFor(titleText(true));
    return recipe;
}

QImage VTActionCanvasLabel::getTmpDisplayImage(const QByteArray& data)
{
    return KeyPictureComposer::compose(runTimeRecipe(TilePictureCache::decode(data), true));
}

QImage VTActionCanvasLabel::getTmpDisplayImage(const QImage& source)
{
    return KeyPictureComposer::compose(runTimeRecipe(source, false));
}

QPixmap VTActionCanvasLabel::getTmpDisplayPixmap(const QByteArray& data)
{
    QPixmap pixmap = QPixmap::fromImage(scaledTo(TilePictureCache::decode(data), keySize()));
    drawTextToPixmap(pixmap);
    return pixmap;
}

QImage VTActionCanvasLabel::getPluginRemovedImage() const
{
    return scaledTo(pluginRemovedPicture(), keySize());
}

QPixmap VTActionCanvasLabel::getPluginRemovedPixmap() const
{
    return QPixmap::fromImage(getPluginRemovedImage());
}

QImage VTActionCanvasLabel::loadStatePicture(int state, bool twin, const QSize& size, bool* done)
{
    // The lookup chain of a stored picture name; *done is set when a run-time top picture is the outcome (sized and
    // titled as a run-time picture). The pixmap twin has no top pictures, no page-change picture and no knob overrides.
    *done = false;
    const QString uuid = m_actionData.uuid;
    const QString modelKey = getCurrentDeviceUUID();
    QString name = getImage(state);
    if (name.isEmpty()) {
        if (uuid == kMultimedia) {
            const int index = getMultimediaActionIndex();
            name = getMultimediaActionImage(index);
            if (!twin && (index == 0 || index == 18) && !m_tmpTopPictureImage.isEmpty()) {
                *done = true;
                return TilePictureCache::decode(m_tmpTopPictureImage);
            }
        } else if (uuid == kDeviceBrightness) {
            name = getDeviceBrightnessActionImage(getDeviceBrightnessActionIndex());
        } else if (uuid == kPageChange && !twin) {
            name = getDevicePageChangeActionImage();
        }
    }
    if (!twin && uuid == kSystemVolume && !m_tmpTopPictureImage.isEmpty()) {
        *done = true;
        return TilePictureCache::decode(m_tmpTopPictureImage);
    }
    if (!twin && ModelCatalogue::instance().modelOrBlank(modelKey).pictureSet == kTouchStripPictureSet
        && vt::actions::isController(m_controller, vt::actions::Controller::Knob)
        && name.startsWith(QLatin1String("Images/"))) {
        if (uuid == kHotkey)
            name = QStringLiteral("Images/RV70_btn_custom_trigger_hotkey.gif");
        else if (uuid == kMicrophone)
            name = QStringLiteral("Images/RV70_micUnmuteDefaultAction.png");
    }

    // A data URI that does not decode gives no picture, not the default one.
    if (isDataUri(name))
        return loadDataUri(name);
    VTPluginManager* plugins = VTPluginManager::instance();
    QJsonArray catalogueStates;
    bool catalogueRead = false;
    const auto catalogue = [&]() -> const QJsonArray& {
        if (!catalogueRead) {
            catalogueStates = plugins->findActionDataFromPluginByUUID(uuid).value(QLatin1String("States")).toArray();
            catalogueRead = true;
        }
        return catalogueStates;
    };
    if (name.isEmpty() && state >= 0 && state < catalogue().size())
        name = catalogue().at(state).toObject().value(QLatin1String("Image")).toString();

    QImage image;
    if (!name.isEmpty())
        image = TilePictureCache::load(customImagePathToRead(name), size);
    if (image.isNull() && !name.isEmpty() && !m_pluginFilePath.isEmpty()) {
        image = TilePictureCache::load(pluginFile(m_pluginFilePath, name), size);
        if (image.isNull())
            image = TilePictureCache::load(pluginFile(m_pluginFilePath, name) + QStringLiteral("@2x"), size);
    }
    if (image.isNull() && !catalogue().isEmpty()) {
        QJsonArray states = m_actionData.states;
        for (int i = 0; i < states.size() && i < catalogue().size(); ++i) {
            QJsonObject object = states.at(i).toObject();
            object.insert(
                QStringLiteral("Image"), catalogue().at(i).toObject().value(QLatin1String("Image")).toString());
            states.replace(i, object);
        }
        if (states != m_actionData.states) {
            const int selected = std::exchange(m_selectedItemIndex, -1);
            setStates(states);
            m_selectedItemIndex = selected;
        }
        const QString repaired = getImage(state);
        if (!repaired.isEmpty() && !m_pluginFilePath.isEmpty())
            image = TilePictureCache::load(pluginFile(m_pluginFilePath, repaired), size);
    }
    if (image.isNull() && !uuid.isEmpty())
        image = TilePictureCache::load(kDefaultActionImage, size);
    return image;
}

KeyPictureRecipe VTActionCanvasLabel::getPictureRecipe(bool forDevice)
{
    const QString modelKey = getCurrentDeviceUUID();
    const QString uuid = m_actionData.uuid;
    if (VTPluginManager::isPluginRemoved(modelKey, uuid))
        return runTimeRecipe(pluginRemovedPicture(), false);
    if (!m_tmpBackgroundImage.isEmpty())
        return runTimeRecipe(TilePictureCache::decode(m_tmpBackgroundImage), true);
    if (forDevice && !m_tmpMotionGraphImage.isNull())
        return runTimeRecipe(m_tmpMotionGraphImage, false);
    if (!m_tmpDisplayImageData.isEmpty())
        return runTimeRecipe(TilePictureCache::decode(m_tmpDisplayImageData), true);

    // A state index equal to the number of states names no state either.
    if (m_actionData.state >= m_actionData.states.size() && m_actionData.state != 0) {
        const int selected = std::exchange(m_selectedItemIndex, -1);
        setState(0);
        m_selectedItemIndex = selected;
    }
    const int state = m_actionData.state;

    if (forDevice && uuid == kKnobOperatingGroup) {
        const int index = m_actionData.settings.value(QLatin1String("Index")).toInt(0);
        QImage item;
        if (index >= 0) {
            m_selectedItemIndex = index;
            item = getMultiActionSendItemImage(index);
        } else if (!m_actionData.actions.isEmpty()) {
            m_selectedItemIndex = 0;
            item = getMultiActionSendItemImage(0);
        }
        if (!item.isNull()) {
            tryToStopMotionGraphMovie();
            KeyPictureRecipe recipe;
            recipe.source = item;
            recipe.size = item.size();
            return recipe;
        }
    }

    KeyPictureRecipe recipe;
    recipe.size = statePictureSize();
    bool runTime = false;
    const QImage image = loadStatePicture(state, false, recipe.size, &runTime);
    if (runTime)
        return runTimeRecipe(image, true);
    if (image.isNull())
        return {};
    recipe.source = image;
    recipe.title = titleFor(titleText(true));
    recipe.levelBar = levelBarLevel(&recipe.level);
    return recipe;
}

QSize VTActionCanvasLabel::statePictureSize() const
{
    if (isLargeKey())
        return QSize(kLargeKeyPixels, kLargeKeyPixels);
    if (ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).smallKeys.contains(m_location))
        return QSize(kSmallKeyPixels, kSmallKeyPixels);
    return keySize();
}

TilePictureCache::Request VTActionCanvasLabel::statePictureFiles()
{
    const QString name = getImage(m_actionData.state);
    if (name.isEmpty() || isDataUri(name) || name == QLatin1String("state0.png"))
        return {};
    TilePictureCache::Request request {{customImagePathToRead(name)}, statePictureSize()};
    if (!m_pluginFilePath.isEmpty())
        request.paths.append(pluginFile(m_pluginFilePath, name));
    return request;
}

QImage VTActionCanvasLabel::getThisImage(bool forDevice)
{
    return KeyPictureComposer::compose(getPictureRecipe(forDevice));
}

int VTActionCanvasLabel::cornerRadius() const
{
    if (!vt::actions::isController(m_controller, vt::actions::Controller::Knob))
        return (2 * width()) / 9;
    const int radius = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).knobCornerRadius;
    return radius >= 0 ? radius : width() / 2;
}

void VTActionCanvasLabel::updateThisPixmap()
{
    QPixmap pixmap = QPixmap::fromImage(getThisImage(false));
    const int radius = cornerRadius();
    addRoundedCorners(pixmap, radius, radius);
    if (vt::actions::isController(m_controller, vt::actions::Controller::Button))
        return;
    setPixmap(pixmap);
    Q_EMIT sigUpdatePropertyInspectorPixmap(this, pixmap);
}

QPixmap VTActionCanvasLabel::getThisPixmap()
{
    const QString uuid = m_actionData.uuid;
    if (VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), uuid))
        return getPluginRemovedPixmap();
    if (!m_tmpBackgroundImage.isEmpty())
        return getTmpDisplayPixmap(m_tmpBackgroundImage);
    if (!m_tmpDisplayImageData.isEmpty())
        return getTmpDisplayPixmap(m_tmpDisplayImageData);

    bool done = false;
    const QImage image = loadStatePicture(m_actionData.state, true, keySize(), &done);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(scaledTo(image, keySize()));
    drawTextToPixmap(pixmap);
    return pixmap;
}

QImage VTActionCanvasLabel::composeItemPicture(int index, const QSize& target)
{
    if (index < 0 || index >= m_actionData.actions.size())
        return {};
    const QJsonObject item = m_actionData.actions.at(index).toObject();
    const int state = item.value(QLatin1String("State")).toInt(0);
    const QJsonArray itemStates = item.value(QLatin1String("States")).toArray();
    const QString uuid = item.value(QLatin1String("UUID")).toString();
    VTPluginManager* plugins = VTPluginManager::instance();
    const QString folder = plugins->findPluginPathByUUID(uuid);

    QImage image;
    bool placeholder = folder.isEmpty() || !QFileInfo::exists(folder);
    if (!placeholder) {
        const QString folderName = QFileInfo(folder).fileName();
        QJsonObject manifest = plugins->getThirdPartyPluginData(folderName);
        if (manifest.isEmpty())
            manifest = plugins->getPrivatePluginData(folderName);
        placeholder
            = !PluginData(manifest).actions.isEmpty() && VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), uuid);
    }
    if (placeholder) {
        image = pluginRemovedPicture();
    } else {
        // The item's own states, whichever item is selected: a picture asked for item i is item i's.
        QString name;
        if (state >= 0 && state < itemStates.size())
            name = itemStates.at(state).toObject().value(QLatin1String("Image")).toString();
        if (name.isEmpty() && uuid == kMultimedia)
            name = getMultimediaActionImage(getMultimediaActionIndex());
        else if (name.isEmpty() && uuid == kDeviceBrightness)
            name = getDeviceBrightnessActionImage(getDeviceBrightnessActionIndex());
        if (isDataUri(name)) {
            image = loadDataUri(name);
        } else {
            if (!name.isEmpty())
                image = TilePictureCache::load(pluginFile(folder, name));
            if (image.isNull() && !name.isEmpty())
                image = TilePictureCache::load(customImagePathToRead(name));
            if (image.isNull()) {
                const QJsonArray catalogue
                    = plugins->findActionDataFromPluginByUUID(uuid).value(QLatin1String("States")).toArray();
                if (state >= 0 && state < catalogue.size()) {
                    const QString repaired = catalogue.at(state).toObject().value(QLatin1String("Image")).toString();
                    image = TilePictureCache::load(pluginFile(folder, repaired));
                    // The repaired name goes into item i's own state s only.
                    if (state < itemStates.size() && repaired != name) {
                        QJsonArray states = itemStates;
                        QJsonObject object = states.at(state).toObject();
                        object.insert(QStringLiteral("Image"), repaired);
                        states.replace(state, object);
                        QJsonObject changed = item;
                        changed.insert(QStringLiteral("States"), states);
                        setMultiActionItemData(changed, index);
                    }
                }
            }
        }
    }
    return scaledTo(image, target);
}

QImage VTActionCanvasLabel::getMultiActionItemImage(int index)
{
    return composeItemPicture(index, size());
}

QPixmap VTActionCanvasLabel::getMultiActionItemPixmap(int index)
{
    QPixmap pixmap = QPixmap::fromImage(composeItemPicture(index, size()));
    const int radius = cornerRadius();
    addRoundedCorners(pixmap, radius, radius);
    return pixmap;
}

QImage VTActionCanvasLabel::getMultiActionSendItemImage(int index)
{
    return composeItemPicture(index, keySize());
}

// ---- title ----

QString VTActionCanvasLabel::titleText(bool forDevice) const
{
    const QString uuid = m_actionData.uuid;
    if (uuid == kPageIndicator) {
        const QJsonObject pages = VTProfileManager::instance()->getProfilePages(m_mainProfileName, m_mainProfilePath);
        const QString current = pages.value(QLatin1String("Current")).toString();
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
        return QString::number(getPageIndex());
    if (!getShowTitleState(0) || (m_target != 0 && m_target != 1))
        return {};
    QString text = m_actionData.userTitleEnabled ? getTitle(0) : QString();
    if (forDevice)
        return text.isEmpty() ? m_tmpDisplayString : text;
    if (!text.isEmpty() && !m_tmpDisplayString.isEmpty())
        text += QLatin1Char('\n');
    return text + m_tmpDisplayString;
}

KeyTitle VTActionCanvasLabel::titleFor(const QString& text) const
{
    KeyTitle title;
    title.text = text;
    if (text.isEmpty())
        return title;
    title.baseFont = QGuiApplication::font();
    title.fontFamily = getTitleFontFramily(0);
    title.pointSize = getTitleFontSize(0);
    title.bold = getTitleBoldState(0);
    title.italic = getTitleItalicState(0);
    title.underline = getTitleUnderlineState(0);
    title.color = getTitleColor(0);
    title.alignment = getTitleAlignment(0);
    title.doubled = isLargeKey();
    return title;
}

QPainterPath VTActionCanvasLabel::addPathText(
    const QRect& rect, const QFont& font, const QString& text, const QString& alignment) const
{
    QFont pathFont = font;
    if (isLargeKey())
        pathFont.setPointSize(pathFont.pointSize() * 2);
    return KeyPictureComposer::titlePath(rect, pathFont, text, alignment);
}

void VTActionCanvasLabel::drawTextToImage(QImage& image, bool outlined)
{
    Q_UNUSED(outlined)
    if (image.isNull())
        return;
    const QString text = titleText(true);
    if (text.isEmpty())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    KeyPictureComposer::drawTitle(image, image.size(), titleFor(text));
}

void VTActionCanvasLabel::drawTextToPixmap(QPixmap& pixmap, bool outlined)
{
    Q_UNUSED(outlined)
    if (pixmap.isNull())
        return;
    const QString text = titleText(false);
    if (text.isEmpty())
        return;
    KeyPictureComposer::drawTitle(pixmap, pixmap.size(), titleFor(text));
}

void VTActionCanvasLabel::addRoundedCorners(QPixmap& pixmap, double radiusX, double radiusY)
{
    if (pixmap.isNull())
        return;
    QPixmap rounded(pixmap.size());
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size())), radiusX, radiusY, Qt::AbsoluteSize);
    painter.setClipPath(clip);
    painter.drawPixmap(rounded.rect(), pixmap);
    painter.end();
    pixmap = rounded;
}

bool VTActionCanvasLabel::levelBarLevel(int* level) const
{
    if (!ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).knobVolumeBar
        || !vt::actions::isController(m_controller, vt::actions::Controller::Knob))
        return false;
    const QString uuid = m_actionData.uuid;
    const VolumeReader reader = g_volumeReader.load();
    const auto volume = [reader](bool microphone) { return reader ? reader(microphone) : -1; };
    if (uuid == kMultimedia || uuid == kSystemVolume) {
        const int index = getMultimediaActionIndex();
        if (index != 0 && index != 18)
            return false;
        *level = volume(false);
    } else if (uuid == kDeviceBrightness) {
        *level = Utilities::getDeviceBrightness(VTCoreConfiguration::getSoftwareUUID(), getCurrentDeviceUUID());
    } else if (uuid == kMicrophone) {
        *level = volume(true);
    } else {
        return false;
    }
    return true;
}

void VTActionCanvasLabel::progressBar(QImage& image)
{
    int level = 0;
    if (!image.isNull() && levelBarLevel(&level))
        KeyPictureComposer::drawLevelBar(image, level);
}
