// The key tile's picture: its sources in order of precedence, the title, the rounded corners and the level bar.
#include "tiles/vtactioncanvaslabel.h"

#include "appcore/utilities.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/plugindata.h"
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

std::atomic<VTActionCanvasLabel::VolumeReader> g_volumeReader {nullptr};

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

QImage VTActionCanvasLabel::getTmpDisplayImage(const QByteArray& data)
{
    const QSize target = isLargeKey() ? QSize(kLargeKeyPixels, kLargeKeyPixels) : keySize();
    QImage image = scaledTo(TilePictureCache::decode(data), target);
    drawTextToImage(image);
    return image;
}

QImage VTActionCanvasLabel::getTmpDisplayImage(const QImage& source)
{
    QImage image = scaledTo(source, keySize());
    drawTextToImage(image);
    return image;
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

QImage VTActionCanvasLabel::loadStatePicture(int state, bool twin, bool* done)
{
    // The lookup chain of a stored picture name; *done is set when a run-time top picture, already sized and
    // titled, is the outcome. The pixmap twin has no top pictures, no page-change picture and no knob overrides.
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
                return getTmpDisplayImage(m_tmpTopPictureImage);
            }
        } else if (uuid == kDeviceBrightness) {
            name = getDeviceBrightnessActionImage(getDeviceBrightnessActionIndex());
        } else if (uuid == kPageChange && !twin) {
            name = getDevicePageChangeActionImage();
        }
    }
    if (!twin && uuid == kSystemVolume && !m_tmpTopPictureImage.isEmpty()) {
        *done = true;
        return getTmpDisplayImage(m_tmpTopPictureImage);
    }
    if (!twin && ModelCatalogue::instance().modelOrBlank(modelKey).pictureSet == kTouchStripPictureSet
        && m_controller == QLatin1String("Knob") && name.startsWith(QLatin1String("Images/"))) {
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
        image = TilePictureCache::load(getCustomImagesAbsolutePath(name));
    if (image.isNull() && !name.isEmpty() && !m_pluginFilePath.isEmpty()) {
        image = TilePictureCache::load(pluginFile(m_pluginFilePath, name));
        if (image.isNull())
            image = TilePictureCache::load(pluginFile(m_pluginFilePath, name) + QStringLiteral("@2x"));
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
            image = TilePictureCache::load(pluginFile(m_pluginFilePath, repaired));
    }
    if (image.isNull() && !uuid.isEmpty())
        image = TilePictureCache::load(kDefaultActionImage);
    return image;
}

QImage VTActionCanvasLabel::getThisImage(bool forDevice)
{
    const QString modelKey = getCurrentDeviceUUID();
    const QString uuid = m_actionData.uuid;
    if (VTPluginManager::isPluginRemoved(modelKey, uuid))
        return getTmpDisplayImage(pluginRemovedPicture());
    if (!m_tmpBackgroundImage.isEmpty())
        return getTmpDisplayImage(m_tmpBackgroundImage);
    if (forDevice && !m_tmpMotionGraphImage.isNull())
        return getTmpDisplayImage(m_tmpMotionGraphImage);
    if (!m_tmpDisplayImageData.isEmpty())
        return getTmpDisplayImage(m_tmpDisplayImageData);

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
            return item;
        }
    }

    bool done = false;
    QImage image = loadStatePicture(state, false, &done);
    if (done || image.isNull())
        return image;

    QSize target = keySize();
    if (isLargeKey())
        target = QSize(kLargeKeyPixels, kLargeKeyPixels);
    else if (ModelCatalogue::instance().modelOrBlank(modelKey).smallKeys.contains(m_location))
        target = QSize(kSmallKeyPixels, kSmallKeyPixels);
    image = scaledTo(image, target);
    drawTextToImage(image);
    progressBar(image);
    return image;
}

int VTActionCanvasLabel::cornerRadius() const
{
    if (m_controller != QLatin1String("Knob"))
        return (2 * width()) / 9;
    const int radius = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).knobCornerRadius;
    return radius >= 0 ? radius : width() / 2;
}

void VTActionCanvasLabel::updateThisPixmap()
{
    QPixmap pixmap = QPixmap::fromImage(getThisImage(false));
    const int radius = cornerRadius();
    addRoundedCorners(pixmap, radius, radius);
    if (m_controller == QLatin1String("btn"))
        return;
    setPixmap(pixmap);
    emit sigUpdatePropertyInspectorPixmap(this, pixmap);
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
    const QImage image = loadStatePicture(m_actionData.state, true, &done);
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
                image = TilePictureCache::load(getCustomImagesAbsolutePath(name));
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

QPainterPath VTActionCanvasLabel::addPathText(
    const QRect& rect, const QFont& font, const QString& text, const QString& alignment) const
{
    QFont pathFont = font;
    if (isLargeKey())
        pathFont.setPointSize(pathFont.pointSize() * 2);
    const QFontMetrics metrics(pathFont);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int h = metrics.height();
    const int n = int(lines.size());
    int y0 = 0;
    if (alignment == QLatin1String("top"))
        y0 = h > 13 ? h / 2 + h / 7 : h / 2 + 2;
    else if (alignment == QLatin1String("bottom"))
        y0 = h / 6 + (rect.bottom() - rect.top()) - h / 4 + 1;
    else
        y0 = metrics.ascent() + ((rect.bottom() - rect.top() + 1) - n * h) / 2;

    QPainterPath path;
    for (int i = 0; i < n; ++i) {
        const int w = metrics.horizontalAdvance(lines.at(i));
        const int x = ((rect.right() + 1) - w - rect.left()) / 2;
        const int y = alignment == QLatin1String("bottom") ? y0 + (i - n + 1) * h : y0 + i * h;
        path.addText(x, y, pathFont, lines.at(i));
    }
    return path;
}

void VTActionCanvasLabel::drawTitle(QPaintDevice& target, const QSize& size, const QString& text)
{
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setFamily(getTitleFontFramily(0));
    font.setPointSize(getTitleFontSize(0));
    font.setPointSize(font.pointSize() + 2);
    font.setWeight(getTitleBoldState(0) ? QFont::Bold : QFont::Normal);
    font.setItalic(getTitleItalicState(0));
    font.setUnderline(getTitleUnderlineState(0));

    const QColor color = getTitleColor(0);
    const QColor inverse(255 - color.red(), 255 - color.green(), 255 - color.blue());
    const QPen pen(color, 0);
    const QPainterPath path = addPathText(QRect(QPoint(0, 0), size), font, text, getTitleAlignment(0));
    // Drawn straight onto the picture in the order a separate layer would take: outline, fill, hairline.
    painter.strokePath(path, QPen(inverse, 2));
    painter.fillPath(path, QBrush(color));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void VTActionCanvasLabel::drawTextToImage(QImage& image, bool outlined)
{
    Q_UNUSED(outlined)
    if (image.isNull())
        return;
    const QString text = titleText(true);
    if (text.isEmpty())
        return;
    // Everything the drawn title depends on: an unchanged key is given the picture it was given before.
    const QString description = QStringList {text, getTitleFontFramily(0), QString::number(getTitleFontSize(0)),
        QString::number(getTitleBoldState(0)), QString::number(getTitleItalicState(0)),
        QString::number(getTitleUnderlineState(0)), getTitleColor(0).name(), getTitleAlignment(0),
        QString::number(isLargeKey()), QGuiApplication::font().toString()}
                                    .join(QLatin1Char('\n'));
    image = TilePictureCache::titled(image, description, [this, &text](QImage& target) {
        if (target.format() != QImage::Format_ARGB32_Premultiplied && target.format() != QImage::Format_RGB32
            && target.format() != QImage::Format_ARGB32)
            target = target.convertToFormat(
                target.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        drawTitle(target, target.size(), text);
    });
}

void VTActionCanvasLabel::drawTextToPixmap(QPixmap& pixmap, bool outlined)
{
    Q_UNUSED(outlined)
    if (pixmap.isNull())
        return;
    const QString text = titleText(false);
    if (text.isEmpty())
        return;
    drawTitle(pixmap, pixmap.size(), text);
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

void VTActionCanvasLabel::progressBar(QImage& image)
{
    if (image.isNull() || !ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).knobVolumeBar
        || m_controller != QLatin1String("Knob"))
        return;
    const QString uuid = m_actionData.uuid;
    const VolumeReader reader = g_volumeReader.load();
    const auto volume = [reader](bool microphone) { return reader ? reader(microphone) : -1; };
    int level = 0;
    if (uuid == kMultimedia || uuid == kSystemVolume) {
        const int index = getMultimediaActionIndex();
        if (index != 0 && index != 18)
            return;
        level = volume(false);
    } else if (uuid == kDeviceBrightness) {
        level = Utilities::getDeviceBrightness(VTCoreConfiguration::getSoftwareUUID(), getCurrentDeviceUUID());
    } else if (uuid == kMicrophone) {
        level = volume(true);
    } else {
        return;
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(132, 132, 132));
    painter.drawRoundedRect(75, 83, 90, 5, 3, 3);
    const QPen textPen(Qt::white);
    painter.setPen(textPen);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    painter.setFont(font);
    if (level < 0) {
        painter.drawText(100, 70, QStringLiteral("!%"));
        return;
    }
    painter.drawText(100, 75, QString::number(level) + QLatin1Char('%'));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(75, 84, level * 88 / 100, 3, 2, 2);
}
