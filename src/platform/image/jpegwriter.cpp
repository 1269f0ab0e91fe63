#include "platform/image/jpegwriter.h"

#include <QColorSpace>
#include <QtGlobal>

#include <csetjmp>
// jpeglib.h uses FILE without including its header.
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <jerror.h>

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void stayQuiet(j_common_ptr) { }

// The bytes go to a buffer of the destination's own, grown as needed; it outlives a failed compression, which frees
// nothing of it.
struct Destination
{
    jpeg_destination_mgr base;
    JOCTET* data = nullptr;
    size_t capacity = 0;
    size_t size = 0;
};

constexpr size_t kFirstCapacity = 16 * 1024;

Destination& destinationOf(j_compress_ptr info)
{
    return *reinterpret_cast<Destination*>(info->dest);
}

void startDestination(j_compress_ptr info)
{
    Destination& destination = destinationOf(info);
    destination.data = static_cast<JOCTET*>(std::malloc(kFirstCapacity));
    if (!destination.data) {
        info->err->msg_code = JERR_OUT_OF_MEMORY;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    destination.capacity = kFirstCapacity;
    destination.base.next_output_byte = destination.data;
    destination.base.free_in_buffer = destination.capacity;
}

boolean growDestination(j_compress_ptr info)
{
    Destination& destination = destinationOf(info);
    auto* grown = static_cast<JOCTET*>(std::realloc(destination.data, destination.capacity * 2));
    if (!grown) {
        info->err->msg_code = JERR_OUT_OF_MEMORY;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    // A full buffer was handed over: all of it is written.
    destination.data = grown;
    destination.base.next_output_byte = destination.data + destination.capacity;
    destination.base.free_in_buffer = destination.capacity;
    destination.capacity *= 2;
    return TRUE;
}

void endDestination(j_compress_ptr info)
{
    Destination& destination = destinationOf(info);
    destination.size = destination.capacity - destination.base.free_in_buffer;
}

// The density Qt writes: dots per inch when the picture's resolution is closer to a whole number of those, else dots
// per centimetre.
void setDensity(jpeg_compress_struct& info, const QImage& image)
{
    const int x = image.dotsPerMeterX();
    const int y = image.dotsPerMeterY();
    const qreal diffInch
        = qAbs(x * 2.54 / 100. - qRound(x * 2.54 / 100.)) + qAbs(y * 2.54 / 100. - qRound(y * 2.54 / 100.));
    const qreal diffCm = (qAbs(x / 100. - qRound(x / 100.)) + qAbs(y / 100. - qRound(y / 100.))) * 2.54;
    if (diffInch < diffCm) {
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(qRound(x * 2.54 / 100.));
        info.Y_density = static_cast<UINT16>(qRound(y * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = static_cast<UINT16>((x + 50) / 100);
        info.Y_density = static_cast<UINT16>((y + 50) / 100);
    }
}

// Everything libjpeg may jump out of lives in plain C data: no object with a destructor is made between the jump's
// setting and its landing.
bool compress(const QImage& image, int quality, Destination* destination)
{
    jpeg_compress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    errors.base.output_message = stayQuiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination->base.init_destination = startDestination;
    destination->base.empty_output_buffer = growDestination;
    destination->base.term_destination = endDestination;
    info.dest = &destination->base;
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    // 0xAARRGGBB words lie in memory as blue, green, red, alpha on a little-endian machine.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    setDensity(info, image);
    jpeg_set_quality(&info, quality >= 0 ? qMin(quality, 100) : 75, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool JpegWriter::takes(const QImage& image)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return !image.isNull() && image.textKeys().isEmpty() && !image.colorSpace().isValid();
    default:
        return false;
    }
#else
    Q_UNUSED(image)
    return false;
#endif
}

QByteArray JpegWriter::write(const QImage& image, int quality)
{
    if (!takes(image))
        return {};
    Destination destination {};
    const bool written = compress(image, quality, &destination);
    QByteArray bytes;
    if (written && destination.data)
        bytes = QByteArray(reinterpret_cast<const char*>(destination.data), static_cast<qsizetype>(destination.size));
    std::free(destination.data);
    return bytes;
}
