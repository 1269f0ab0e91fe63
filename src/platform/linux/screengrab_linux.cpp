/*
 * Copies the root window of the X screen into an image and stores it as a PNG under a name not yet
 * taken. saveInBackground fixes the time and queues save on the global thread pool; save then
 * grabs, creates the folder, picks a name and writes, in that order, so a failed grab creates no
 * folder. An empty image or path stands for failure at each step, and save leaves the reason in
 * *error. No state is kept between calls: each grab opens and closes its own X connection.
 */
#include "platform/linux/screengrab_linux.h"

#include "platform/linux/desktopbuscall_linux.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Two screenshots within one second get a number after the time; past this many the folder is left alone.
constexpr int kMostScreenshotsPerSecond = 100;

// Also needed for a connection that failed: xcb_connect still returns an object then, and
// xcb_disconnect frees it.
struct ConnectionCloser
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
// xcb allocates replies with malloc, so they must go back through free rather than delete.
struct ReplyFreer
{
    void operator()(void* reply) const { std::free(reply); }
};

// Bits per pixel the server uses for a depth; 0 when it lists none.
int bitsPerPixel(const xcb_setup_t* setup, uint8_t depth)
{
    // Depth counts the meaningful bits, this the storage: depth 24 usually takes 32 bits per
    // pixel, but a server may pack it into 24.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    }
    return 0;
}

QImage grabRoot(QString* error)
{
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
    // xcb_connect does not return null, so failure shows only through this check.
    if (xcb_connection_has_error(connection.get())) {
        *error = QStringLiteral("no X display");
        return {};
    }
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    // The Z format gives whole pixels instead of bit planes, and ~0u keeps all planes. With no
    // place given for the error, a null reply is the only sign of failure.
    std::unique_ptr<xcb_get_image_reply_t, ReplyFreer> reply(xcb_get_image_reply(connection.get(),
        xcb_get_image(
            connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr));
    if (!reply) {
        *error = QStringLiteral("the X server refused to hand over the screen's picture");
        return {};
    }
    // True colour in 32-bit pixels, lowest byte first, is what X servers on PCs use; anything else is not read.
    const bool trueColour = (reply->depth == 24 || reply->depth == 32) && bitsPerPixel(setup, reply->depth) == 32
        && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const int length = xcb_get_image_data_length(reply.get());
    // Taken from the reply, so row padding is included: 8294400 bytes over 1080 rows give 7680,
    // just enough for 1920 pixels of 4 bytes. Shorter rows would make QImage read past the data.
    const int stride = height > 0 ? length / height : 0;
    if (!trueColour || stride < width * 4) {
        *error = QStringLiteral("the screen's pixel format (depth %1) is not one this program reads").arg(reply->depth);
        return {};
    }
    // QImage only wraps the reply's memory, which is freed on return, so the copy is what
    // survives. RGB32 ignores the fourth byte, which therefore cannot turn into transparency.
    return QImage(xcb_get_image_data(reply.get()), width, height, stride, QImage::Format_RGB32).copy();
}

// Tries the plain stem first, then the stem with -2 up to -100; empty when all are taken.
QString freePath(const QDir& folder, const QDateTime& when)
{
    const QString stem = QStringLiteral("Screenshot_") + when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    for (int number = 1; number <= kMostScreenshotsPerSecond; ++number) {
        const QString name
            = stem + (number > 1 ? QStringLiteral("-%1").arg(number) : QString()) + QStringLiteral(".png");
        if (!QFileInfo::exists(folder.filePath(name)))
            return folder.filePath(name);
    }
    return {};
}

} // namespace

QString ScreenGrab::picturesFolder()
{
    const QString named = qEnvironmentVariable("XDG_PICTURES_DIR");
    // False for an unset, empty or relative value, which then falls through to Qt's folder.
    if (QDir::isAbsolutePath(named))
        return QDir::cleanPath(named);
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString ScreenGrab::save(const QDateTime& when, QString* error)
{
    const QImage picture = grabRoot(error);
    if (picture.isNull())
        return {};
    const QString folderPath = picturesFolder();
    QDir folder(folderPath);
    // QDir takes an empty path as the working directory, hence the first test. mkpath(".") creates
    // the folder with its parents and succeeds when it already exists.
    if (folderPath.isEmpty() || !folder.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("the pictures folder %1 cannot be made").arg(folderPath);
        return {};
    }
    const QString path = freePath(folder, when);
    if (path.isEmpty()) {
        *error = QStringLiteral("%1 already holds %2 screenshots of this second")
                     .arg(folderPath)
                     .arg(kMostScreenshotsPerSecond);
        return {};
    }
    // Written beside and then renamed, so the folder never shows half a picture.
    QSaveFile file(path);
    // The order matters: commit does the rename, and is not reached when opening or encoding
    // failed.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return {};
    }
    return path;
}

void ScreenGrab::saveInBackground()
{
    // Taken before queuing, so the name carries the moment of the request even when the worker
    // starts later.
    const QDateTime when = QDateTime::currentDateTime();
    QThreadPool::globalInstance()->start([when] {
        QString error;
        const QString path = save(when, &error);
        if (path.isEmpty())
            qCWarning(lcTouchBar).noquote() << "No screenshot was taken:" << error;
        else
            qCInfo(lcTouchBar).noquote() << "Screenshot saved as" << path;
    });
}
