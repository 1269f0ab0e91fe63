/*
 * Builds small animated GIF and WebP files in memory, byte by byte, for frames whose pixels are
 * known in advance. The frames use a palette of 216 colours, six levels for each channel, so a
 * pixel and its palette index can be computed from each other without a search. The GIF path turns
 * every frame into such indices, compresses them with LZW and cuts the codes into sub-blocks. The
 * WebP path lets Qt encode each frame as a still image, lifts out its image chunks and wraps them
 * in animation chunks. Both take the size of the first frame for the whole animation.
 */
#include "support/animationfile.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageWriter>

namespace vt::test {

namespace {

// Adding 25 before dividing by the step of 51 rounds to the nearest level: 25 gives 0, 26 gives 1
// and 255 gives 5.
int webSafeLevel(int channel)
{
    return (channel + 25) / 51;
}

// The index is a three-digit number in base six, red first. For 79 the digits are 2, 1, 1, which
// gives the colour (102, 51, 51). Valid indices run from 0 to 215.
QRgb webSafeColour(int index)
{
    return qRgb(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51);
}

// The inverse of webSafeColour() for its own colours; any other colour is rounded channel by
// channel.
int webSafeIndex(QRgb colour)
{
    return webSafeLevel(qRed(colour)) * 36 + webSafeLevel(qGreen(colour)) * 6 + webSafeLevel(qBlue(colour));
}

// Writes the lowest byte first and drops what does not fit: 300 in two bytes becomes 2c 01.
void appendLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Variable-width LZW codes, least significant bit first, cut into the GIF's sub-blocks of at most 255 bytes.
class GifCodeWriter
{
public:
    explicit GifCodeWriter(QByteArray& out)
        : m_out(out)
    { }

    void write(int code, int width)
    {
        // The new code goes above the bits still waiting. At most 7 are waiting and a code has at
        // most 12, so 32 bits are enough. Writing 256 in 9 bits sends out a zero byte and leaves a
        // single 1 bit behind.
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            pushByte(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }

    // Must be called once, after the last code: it fills the last byte up with zero bits, and the
    // empty block it appends ends the image data.
    void finish()
    {
        if (m_count > 0)
            pushByte(char(m_bits & 0xff));
        flushBlock();
        m_out.append('\0');
    }

private:
    void pushByte(char byte)
    {
        m_block.append(byte);
        if (m_block.size() == 255)
            flushBlock();
    }

    void flushBlock()
    {
        // A block of length zero would be read as the end of the data, so an empty one is never
        // written here.
        if (m_block.isEmpty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }

    QByteArray& m_out;
    QByteArray m_block;
    quint32 m_bits = 0;
    int m_count = 0;
};

// The indices must not be empty, since the first one is read before the loop.
void appendLzw(QByteArray& out, const QByteArray& indices)
{
    constexpr int kMinimumCodeSize = 8;
    constexpr int kClear = 1 << kMinimumCodeSize;
    constexpr int kEnd = kClear + 1;
    constexpr int kLargestCode = 4095;
    out.append(char(kMinimumCodeSize));
    GifCodeWriter writer(out);
    // Maps a known sequence (its code) and the byte after it to the code of the longer sequence.
    // Single bytes need no entry, because their code is their value.
    QHash<quint32, int> table;
    int codeSize = kMinimumCodeSize + 1;
    int lastCode = kEnd;
    writer.write(kClear, codeSize);
    int prefix = quint8(indices.at(0));
    for (qsizetype i = 1; i < indices.size(); ++i) {
        const int next = quint8(indices.at(i));
        const quint32 key = (quint32(prefix) << 8) | quint32(next);
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = found.value();
            continue;
        }
        writer.write(prefix, codeSize);
        table.insert(key, ++lastCode);
        // A decoder adds each entry one code later than this loop, so the width grows when code
        // 512 is assigned, not 511.
        if (lastCode >= (1 << codeSize))
            ++codeSize;
        // Codes cannot be wider than 12 bits. When the last one is assigned, the clear code goes
        // out in the old width, and both sides start again with 9 bits.
        if (lastCode == kLargestCode) {
            writer.write(kClear, codeSize);
            table.clear();
            codeSize = kMinimumCodeSize + 1;
            lastCode = kEnd;
        }
        prefix = next;
    }
    writer.write(prefix, codeSize);
    writer.write(kEnd, codeSize);
    writer.finish();
}

void appendChunk(QByteArray& out, const char* fourCc, const QByteArray& payload)
{
    out.append(fourCc, 4);
    // The size leaves out the padding byte: a payload of 5 bytes is recorded as 5 but takes 14
    // with header and padding.
    appendLittleEndian(out, quint32(payload.size()), 4);
    out.append(payload);
    if (payload.size() % 2)
        out.append('\0');
}

// The image chunks ("ALPH", "VP8 ", "VP8L") of a still WebP file, as an animation frame carries them.
QByteArray frameChunks(const QByteArray& file)
{
    QByteArray chunks;
    // Skips "RIFF", the file size and "WEBP".
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray fourCc = file.mid(at, 4);
        const quint32 size = quint8(file.at(at + 4)) | quint32(quint8(file.at(at + 5))) << 8
            | quint32(quint8(file.at(at + 6))) << 16 | quint32(quint8(file.at(at + 7))) << 24;
        // Chunks start at even offsets, so an odd size is followed by one more byte that has to be
        // copied or skipped with it.
        const qsizetype padded = 8 + qsizetype(size) + qsizetype(size % 2);
        if (fourCc == "ALPH" || fourCc == "VP8 " || fourCc == "VP8L")
            chunks.append(file.mid(at, padded));
        at += padded;
    }
    return chunks;
}

} // namespace

QList<QImage> webSafeFrames(int count, const QSize& size)
{
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        // 79 and 216 have no common factor, so the background repeats only after 216 frames.
        const int background = (i * 79) % 216;
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(webSafeColour(background));
        // Mirrors each channel's level (0 becomes 5, 1 becomes 4), so the block never has the
        // background's colour.
        const QRgb block = webSafeColour(215 - background);
        const int blockWidth = size.width() / 3;
        const int blockHeight = size.height() / 3;
        // The block walks through a grid of three by three, row by row: frame 4 has it in the
        // middle, frame 9 in the first corner again.
        const int left = i % 3 * blockWidth;
        const int top = i / 3 % 3 * blockHeight;
        for (int y = top; y < top + blockHeight; ++y)
            for (int x = left; x < left + blockWidth; ++x)
                frame.setPixel(x, y, block);
        frames.append(frame);
    }
    return frames;
}

QByteArray gifAnimation(const QList<QImage>& frames, int delayMs, int loops)
{
    if (frames.isEmpty())
        return {};
    const QSize size = frames.first().size();
    QByteArray out("GIF89a");
    appendLittleEndian(out, quint32(size.width()), 2);
    appendLittleEndian(out, quint32(size.height()), 2);
    // A global table of 256 colours, of which the first 216 are used.
    out.append(char(0xf7));
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb colour = i < 216 ? webSafeColour(i) : qRgb(0, 0, 0);
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    out.append(QByteArray::fromHex("21ff0b") + QByteArray("NETSCAPE2.0") + QByteArray::fromHex("0301"));
    appendLittleEndian(out, quint32(loops), 2);
    out.append('\0');
    for (const QImage& frame : frames) {
        // Graphic control: each frame replaces the one before, no transparency.
        out.append(QByteArray::fromHex("21f90404"));
        // GIF counts in hundredths of a second: 44 ms becomes 4 and 45 ms becomes 5.
        appendLittleEndian(out, quint32((delayMs + 5) / 10), 2);
        out.append(QByteArray::fromHex("0000"));
        out.append(QByteArray::fromHex("2c00000000"));
        appendLittleEndian(out, quint32(size.width()), 2);
        appendLittleEndian(out, quint32(size.height()), 2);
        out.append('\0');
        // Makes every pixel a QRgb, which the cast of the scan line below depends on.
        const QImage pixels = frame.convertToFormat(QImage::Format_RGB32);
        QByteArray indices;
        indices.reserve(qsizetype(size.width()) * size.height());
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            for (int x = 0; x < size.width(); ++x)
                indices.append(char(webSafeIndex(line[x])));
        }
        appendLzw(out, indices);
    }
    out.append(char(0x3b));
    return out;
}

QByteArray webpAnimation(const QList<QImage>& frames, int delayMs)
{
    if (frames.isEmpty())
        return {};
    const QSize size = frames.first().size();
    // The RIFF size covers this tag too, so it is part of the body that is measured at the end.
    QByteArray body("WEBP");
    QByteArray header;
    // Flags: animation; three reserved bytes; the canvas size less one.
    header.append(char(0x02));
    appendLittleEndian(header, 0, 3);
    appendLittleEndian(header, quint32(size.width() - 1), 3);
    appendLittleEndian(header, quint32(size.height() - 1), 3);
    appendChunk(body, "VP8X", header);
    QByteArray animation;
    appendLittleEndian(animation, 0xff000000u, 4);
    appendLittleEndian(animation, 0, 2);
    appendChunk(body, "ANIM", animation);
    for (const QImage& frame : frames) {
        QByteArray still;
        QBuffer buffer(&still);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "webp");
        writer.setQuality(100);
        // Fails when Qt has no WebP writer, and the whole result is then empty rather than an
        // animation with frames missing.
        if (!writer.write(frame.convertToFormat(QImage::Format_RGB32)))
            return {};
        QByteArray frameData;
        appendLittleEndian(frameData, 0, 3);
        appendLittleEndian(frameData, 0, 3);
        appendLittleEndian(frameData, quint32(size.width() - 1), 3);
        appendLittleEndian(frameData, quint32(size.height() - 1), 3);
        appendLittleEndian(frameData, quint32(delayMs), 3);
        // Not blended with the frame before, not disposed.
        frameData.append(char(0x02));
        // Only the image chunks go in; the still file's own RIFF header must not appear inside a
        // frame.
        frameData.append(frameChunks(still));
        appendChunk(body, "ANMF", frameData);
    }
    QByteArray out("RIFF");
    appendLittleEndian(out, quint32(body.size()), 4);
    out.append(body);
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, and an existing file is replaced.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace vt::test
