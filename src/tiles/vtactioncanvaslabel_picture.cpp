// The key tile's picture: the recipe (tiles/tilepicturerecipe.h) says what it is made of, the tile draws it on the
// screen with its corners and hands it to the sending.
#include "tiles/vtactioncanvaslabel.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "tiles/tilepicturecache.h"
#include "widgets/roundedcorners.h"

#include <QMetaMethod>

#include <utility>

void VTActionCanvasLabel::setVolumeReader(VolumeReader reader)
{
    TilePictureRecipe::setVolumeReader(reader);
}

// Made anew on each call from the present device, key size and widget size, so no stored recipe
// has to be refreshed when one of them changes.
TilePictureRecipe VTActionCanvasLabel::pictureRecipe()
{
    return TilePictureRecipe(m_model, *this, {getCurrentDeviceUUID(), keySize(), size()});
}

// The picture size for the device, as against size(), which is the widget's own size on the
// screen.
QSize VTActionCanvasLabel::keySize() const
{
    return Utilities::getDeviceSize(getCurrentDeviceUUID(), m_controller, size());
}

QImage VTActionCanvasLabel::getTmpDisplayImage(const QByteArray& data)
{
    return KeyPictureComposer::compose(pictureRecipe().runTimeRecipe(TilePictureCache::decode(data), true));
}

QImage VTActionCanvasLabel::getTmpDisplayImage(const QImage& source)
{
    return KeyPictureComposer::compose(pictureRecipe().runTimeRecipe(source, false));
}

// Unlike the image versions above, this one does not go through the composer: it scales the
// decoded picture to the key and draws the title on it directly.
QPixmap VTActionCanvasLabel::getTmpDisplayPixmap(const QByteArray& data)
{
    QPixmap pixmap = QPixmap::fromImage(TilePictureCache::scaled(TilePictureCache::decode(data), keySize()));
    drawTextToPixmap(pixmap);
    return pixmap;
}

QImage VTActionCanvasLabel::getPluginRemovedImage() const
{
    return TilePictureCache::scaled(TilePictureRecipe::pluginRemovedPicture(), keySize());
}

QPixmap VTActionCanvasLabel::getPluginRemovedPixmap() const
{
    return QPixmap::fromImage(getPluginRemovedImage());
}

KeyPictureRecipe VTActionCanvasLabel::getPictureRecipe(bool forDevice)
{
    return pictureRecipe().recipe(forDevice);
}

// Composes at every call; the picture kept in m_sender is neither used nor replaced here.
QImage VTActionCanvasLabel::getThisImage(bool forDevice)
{
    return KeyPictureComposer::compose(getPictureRecipe(forDevice));
}

// Corner radius in widget pixels. Tiles other than knobs take two ninths of their width,
// multiplied first so that the division loses less: 80 wide gives 160 / 9 = 17, not 8 * 2 = 16.
int VTActionCanvasLabel::cornerRadius() const
{
    if (!vt::actions::isController(m_controller, vt::actions::Controller::Knob))
        return (2 * width()) / 9;
    const int radius = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).knobCornerRadius;
    // A radius of 0 from the catalogue is a real value and means square corners. A negative one
    // stands for none given, and half the width makes a square tile round: 100 wide gives 50.
    return radius >= 0 ? radius : width() / 2;
}

void VTActionCanvasLabel::updateThisPixmap()
{
    // Shared with the device: whichever of the two is drawn first composes the picture when their recipes agree.
    KeyPictureRecipe recipe = getPictureRecipe(false);
    QImage picture = m_sender.takeComposedPicture(recipe);
    if (picture.isNull())
        picture = KeyPictureComposer::compose(recipe);
    // The picture is kept before its corners are cut, since the corners belong to the screen only.
    // The recipe is moved away here and must not be read afterwards.
    m_sender.keepComposedPicture(std::move(recipe), picture);
    const int radius = cornerRadius();
    const QPixmap pixmap = QPixmap::fromImage(RoundedCorners::cut(picture, radius, radius));
    // For a hardware button the widget's pixmap stays as it is and the property inspector gets no
    // signal.
    if (vt::actions::isController(m_controller, vt::actions::Controller::Button))
        return;
    setPixmap(pixmap);
    Q_EMIT sigUpdatePropertyInspectorPixmap(this, pixmap);
}

// The first source that applies wins: the picture for a removed plugin, then the background image,
// then the image data, then the picture of the action's state. The result is a null pixmap when
// the state has no picture, so callers have to allow for that.
QPixmap VTActionCanvasLabel::getThisPixmap()
{
    if (VTPluginManager::isPluginRemoved(getCurrentDeviceUUID(), m_actionData.uuid))
        return getPluginRemovedPixmap();
    if (!m_model.display.backgroundImage.isEmpty())
        return getTmpDisplayPixmap(m_model.display.backgroundImage);
    if (!m_model.display.imageData.isEmpty())
        return getTmpDisplayPixmap(m_model.display.imageData);

    bool runTime = false;
    const QSize size = keySize();
    const QImage image = pictureRecipe().statePicture(m_actionData.state, true, size, &runTime);
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(TilePictureCache::scaled(image, size));
    drawTextToPixmap(pixmap);
    return pixmap;
}

// Sized for the widget; getMultiActionSendItemImage makes the same item's picture in the key's
// size for the device.
QImage VTActionCanvasLabel::getMultiActionItemImage(int index)
{
    return pictureRecipe().itemPicture(index, size());
}

QPixmap VTActionCanvasLabel::getMultiActionItemPixmap(int index)
{
    QPixmap pixmap = QPixmap::fromImage(getMultiActionItemImage(index));
    // The corners follow the tile's own radius, so an item's picture has the same outline as the
    // tile's.
    const int radius = cornerRadius();
    addRoundedCorners(pixmap, radius, radius);
    return pixmap;
}

QImage VTActionCanvasLabel::getMultiActionSendItemImage(int index)
{
    return pictureRecipe().itemPicture(index, keySize());
}

// ---- title ----

QPainterPath VTActionCanvasLabel::addPathText(
    const QRect& rect, const QFont& font, const QString& text, const QString& alignment) const
{
    QFont pathFont = font;
    // Large keys get the title at twice the point size, so 12 becomes 24. The change is made on a
    // copy, and the caller's font stays as it was.
    if (TilePictureRecipe::isLargeKey(m_model, getCurrentDeviceUUID()))
        pathFont.setPointSize(pathFont.pointSize() * 2);
    return KeyPictureComposer::titlePath(rect, pathFont, text, alignment);
}

void VTActionCanvasLabel::drawTextToImage(QImage& image, bool outlined)
{
    Q_UNUSED(outlined)
    if (image.isNull())
        return;
    const TilePictureRecipe recipe = pictureRecipe();
    const QString text = recipe.titleText(true);
    if (text.isEmpty())
        return;
    // QPainter cannot paint on every format, such as palette images, so other formats are
    // converted first, keeping an alpha channel where there is one. This comes after the text
    // check, so a picture without a title is left untouched.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    KeyPictureComposer::drawTitle(image, image.size(), recipe.title(text));
}

void VTActionCanvasLabel::drawTextToPixmap(QPixmap& pixmap, bool outlined)
{
    Q_UNUSED(outlined)
    if (pixmap.isNull())
        return;
    const TilePictureRecipe recipe = pictureRecipe();
    const QString text = recipe.titleText(false);
    if (text.isEmpty())
        return;
    KeyPictureComposer::drawTitle(pixmap, pixmap.size(), recipe.title(text));
}

void VTActionCanvasLabel::addRoundedCorners(QPixmap& pixmap, double radiusX, double radiusY)
{
    // This overload changes the pixmap in place, while the one used in updateThisPixmap returns a
    // cut copy.
    RoundedCorners::cut(pixmap, radiusX, radiusY);
}

void VTActionCanvasLabel::progressBar(QImage& image)
{
    int level = 0;
    // The null check stands first, so no level is asked for when there is nothing to draw on. The
    // bar is drawn only when the recipe reports a level.
    if (!image.isNull() && pictureRecipe().levelBarLevel(&level))
        KeyPictureComposer::drawLevelBar(image, level);
}

// ---- sending ----

QList<TilePictureSender*> VTActionCanvasLabel::sendersOf(const QList<VTActionCanvasLabel*>& tiles)
{
    // The senders are members of their tiles: the pointers keep the order of the tiles and are
    // valid only as long as those live.
    QList<TilePictureSender*> senders;
    senders.reserve(tiles.size());
    for (VTActionCanvasLabel* tile : tiles)
        senders.append(&tile->m_sender);
    return senders;
}

TilePictureCache::Request VTActionCanvasLabel::devicePictureFiles()
{
    return pictureRecipe().statePictureFiles();
}

void VTActionCanvasLabel::logSending(const QSize& size)
{
    // Formatted only for a listener: a full refresh announces every key.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&VTActionCanvasLabel::sigPrintLog);
    if (isSignalConnected(signal))
        Q_EMIT sigPrintLog(
            QStringLiteral("Send this image to device, image size(%1, %2)").arg(size.width()).arg(size.height()));
}

void VTActionCanvasLabel::pictureQueued(
    const QString& actionID, int location, int column, int row, const QByteArray& jpeg)
{
    Q_EMIT sigSendImageData(actionID, location, column, row, jpeg);
}
