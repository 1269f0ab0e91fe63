/*
 * Makes a key's picture from a recipe: the source is scaled, the title put on it and, if wanted,
 * the level bar drawn last. The title is first tried from cached glyph sprites, and when that
 * returns false its whole path is stroked and filled instead. Both ways take their font from
 * titleFont but each computes the line positions itself, so a change to one layout has to be
 * repeated in the other. The sprite cache is the state that calls share, and a mutex guards it.
 */
#include "tiles/keypicturecomposer.h"

#include "tiles/tilepicturecache.h"

#include <QCache>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

#include <cmath>

namespace {

// A glyph's outline and its fill, drawn once per font, colour and quarter-pixel position and kept: a title that
// changes (a counter) is then a handful of small copies instead of outlines stroked anew.
constexpr int kPhases = 4;
// Counted in bytes of image data; past 4 MiB the QCache drops the sprites used least recently.
constexpr qsizetype kGlyphSpritesBudgetBytes = 4 * 1024 * 1024;

// Whatever changes a sprite's pixels must be part of this key, of operator== and of qHash, or a
// glyph would be drawn with another's look.
struct SpriteKey
{
    QString font;
    quint32 glyph = 0;
    int phase = 0;
    QRgb color = 0;
    bool operator==(const SpriteKey& other) const
    {
        return glyph == other.glyph && phase == other.phase && color == other.color && font == other.font;
    }
};

size_t qHash(const SpriteKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.glyph, key.phase, key.color);
}

// The offset leads from the glyph's origin on the baseline to the images' top left corner. Copies
// are cheap, as QImage shares its pixels.
struct Sprite
{
    QImage outline;
    QImage fill;
    QPoint offset;
};

struct Sprites
{
    QMutex mutex;
    QCache<SpriteKey, Sprite> cache {kGlyphSpritesBudgetBytes};
};

Sprites& sprites()
{
    static Sprites instance;
    return instance;
}

QColor inverseOf(const QColor& color)
{
    // The alpha is left out, so the outline is opaque even for a translucent title; white (255,
    // 255, 255) gives black.
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

// Outline, fill, hairline: the order a separate title layer would be drawn in.
void paintTitlePath(QPainter& painter, const QPainterPath& path, const QColor& color, bool outline, bool fill)
{
    // The pen is centred on the path, so a width of 2 shows one pixel on each side; the fill then
    // covers the inner one.
    if (outline)
        painter.strokePath(path, QPen(inverseOf(color), 2));
    if (fill) {
        painter.fillPath(path, QBrush(color));
        // A pen of width 0 is cosmetic: it stays one pixel wide under any transform.
        painter.setPen(QPen(color, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

Sprite makeSprite(const QRawFont& font, quint32 glyph, int phase, const QColor& color)
{
    QPainterPath path = font.pathForGlyph(glyph);
    // Phase 1 moves the glyph a quarter of a pixel to the right, phase 3 three quarters; whole
    // pixels are left to the caller.
    path.translate(double(phase) / kPhases, 0);
    // The margin of 2 leaves room for the outline's outer pixel and for antialiasing, which would
    // otherwise be cut off at the edge.
    const QRect bounds = path.boundingRect().adjusted(-2, -2, 2, 2).toAlignedRect();
    Sprite sprite;
    sprite.offset = bounds.topLeft();
    if (bounds.isEmpty())
        return sprite;
    for (QImage* layer : {&sprite.outline, &sprite.fill}) {
        *layer = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before painting.
        layer->fill(Qt::transparent);
        QPainter painter(layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.translate(-bounds.topLeft());
        paintTitlePath(painter, path, color, layer == &sprite.outline, layer == &sprite.fill);
    }
    return sprite;
}

QString rawFontKey(const QRawFont& font)
{
    return QStringLiteral("%1\n%2\n%3\n%4\n%5")
        .arg(font.familyName(), font.styleName())
        .arg(font.pixelSize())
        .arg(font.weight())
        .arg(int(font.style()));
}

struct PlacedSprite
{
    QPoint at;
    Sprite sprite;
};

} // namespace

bool KeyTitle::operator==(const KeyTitle& other) const
{
    return text == other.text && pointSize == other.pointSize && bold == other.bold && italic == other.italic
        && underline == other.underline && doubled == other.doubled && color == other.color
        && alignment == other.alignment && fontFamily == other.fontFamily && baseFont == other.baseFont;
}

bool KeyPictureRecipe::operator==(const KeyPictureRecipe& other) const
{
    // Compares the identity of the image data, not its pixels: the same picture loaded twice
    // counts as different, which costs a redraw but never shows a wrong picture.
    return source.cacheKey() == other.source.cacheKey() && size == other.size && levelBar == other.levelBar
        && level == other.level && title == other.title;
}

QFont KeyPictureComposer::titleFont(const KeyTitle& title)
{
    QFont font = title.baseFont;
    font.setFamily(title.fontFamily);
    font.setPointSize(title.pointSize);
    // The order matters: size 8 becomes 10 here, and a doubled title then gets 20, not 18.
    font.setPointSize(font.pointSize() + 2);
    font.setWeight(title.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(title.italic);
    font.setUnderline(title.underline);
    if (title.doubled)
        font.setPointSize(font.pointSize() * 2);
    return font;
}

QPainterPath KeyPictureComposer::titlePath(
    const QRect& rect, const QFont& font, const QString& text, const QString& alignment)
{
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int h = metrics.height();
    const int n = int(lines.size());
    int y0 = 0;
    // y0 is a baseline, as addText expects. For h = 20 in a rect 96 high, "top" gives 10 + 2 = 12
    // and "bottom" gives 3 + 95 - 5 + 1 = 94.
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
        // At the bottom the last line sits on y0 and earlier ones stack upwards: two lines with h
        // = 20 and y0 = 94 land on 74 and 94.
        const int y = alignment == QLatin1String("bottom") ? y0 + (i - n + 1) * h : y0 + i * h;
        path.addText(x, y, font, lines.at(i));
    }
    return path;
}

void KeyPictureComposer::drawTitle(QPaintDevice& target, const QSize& size, const KeyTitle& title)
{
    if (title.text.isEmpty())
        return;
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QPainterPath path = titlePath(QRect(QPoint(0, 0), size), titleFont(title), title.text, title.alignment);
    paintTitlePath(painter, path, title.color, true, true);
}

bool KeyPictureComposer::drawTitleFromGlyphs(QImage& image, const KeyTitle& title)
{
    // An underline is drawn with the text's outline, not by glyphs: such titles take the outline path.
    if (title.text.isEmpty() || title.underline || image.isNull())
        return false;
    const QFont font = titleFont(title);
    const QFontMetrics metrics(font);
    const QStringList lines = title.text.split(QLatin1Char('\n'));
    const int h = metrics.height();
    const int n = int(lines.size());
    const int height = image.height();
    int y0 = 0;
    // The same arithmetic as in titlePath for a rect starting at 0, where bottom minus top is
    // height - 1.
    if (title.alignment == QLatin1String("top"))
        y0 = h > 13 ? h / 2 + h / 7 : h / 2 + 2;
    else if (title.alignment == QLatin1String("bottom"))
        y0 = h / 6 + (height - 1) - h / 4 + 1;
    else
        y0 = metrics.ascent() + (height - n * h) / 2;

    const QRgb color = title.color.rgba();
    // Sprites are collected first and painted after the last line, so returning false halfway
    // leaves the image untouched for drawTitle.
    std::vector<PlacedSprite> placed;
    Sprites& shared = sprites();
    for (int i = 0; i < n; ++i) {
        const QString& line = lines.at(i);
        // The index still advances, so an empty line keeps its height in the title.
        if (line.isEmpty())
            continue;
        // Shaped once: the laid-out line gives its width as well as its glyphs.
        QTextLayout layout(line, font);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        layout.endLayout();
        if (!textLine.isValid())
            return false;
        const int x = (image.width() - qRound(textLine.horizontalAdvance())) / 2;
        const int y = title.alignment == QLatin1String("bottom") ? y0 + (i - n + 1) * h : y0 + i * h;
        // Glyph positions count from the top of the laid-out line; taking the ascent away makes
        // them relative to the baseline y.
        const qreal ascent = textLine.ascent();
        for (const QGlyphRun& run : textLine.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QString fontKey = rawFontKey(raw);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
                const qreal gx = x + positions.at(g).x();
                const qreal whole = std::floor(gx);
                // For gx = 10.3 this gives 1 quarter: phase 1 at pixel 10. For gx = 10.9 it gives
                // 4 quarters, which wrap to phase 0 at pixel 11.
                const int quarters = int(std::lround((gx - whole) * kPhases));
                const int phase = quarters % kPhases;
                const int left = int(whole) + quarters / kPhases;
                const int baseline = y + int(std::lround(positions.at(g).y() - ascent));
                const SpriteKey key {fontKey, glyphs.at(g), phase, color};
                Sprite sprite;
                {
                    // The sprite is copied under the lock because another thread's insert may
                    // evict and delete the cached one as soon as the lock is gone.
                    QMutexLocker locker(&shared.mutex);
                    if (const Sprite* hit = shared.cache.object(key))
                        sprite = *hit;
                }
                // Drawn outside the lock so that other threads need not wait; two threads missing
                // the same glyph both draw it, and the later insert replaces the earlier.
                if (sprite.fill.isNull() && sprite.outline.isNull()) {
                    sprite = makeSprite(raw, glyphs.at(g), phase, title.color);
                    QMutexLocker locker(&shared.mutex);
                    // The cache owns the new object and may delete it at once, so the local copy
                    // is what gets placed. The cost is at least 1, even for a sprite without
                    // pixels.
                    shared.cache.insert(key, new Sprite(sprite),
                        std::max<qsizetype>(1, sprite.outline.sizeInBytes() + sprite.fill.sizeInBytes()));
                }
                placed.push_back(PlacedSprite {QPoint(left, baseline) + sprite.offset, sprite});
            }
        }
    }
    QPainter painter(&image);
    // All outlines go down before the first fill; otherwise a glyph's outline would cut into the
    // fill of its neighbour.
    for (const PlacedSprite& glyph : placed)
        painter.drawImage(glyph.at, glyph.sprite.outline);
    for (const PlacedSprite& glyph : placed)
        painter.drawImage(glyph.at, glyph.sprite.fill);
    return true;
}

void KeyPictureComposer::drawLevelBar(QImage& image, int level)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(132, 132, 132));
    painter.drawRoundedRect(75, 83, 90, 5, 3, 3);
    painter.setPen(QPen(Qt::white));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    painter.setFont(font);
    // An unreadable level gets its text over the empty grey track, without a white part.
    if (level < 0) {
        painter.drawText(100, 70, QStringLiteral("!%"));
        return;
    }
    painter.drawText(100, 75, QString::number(level) + QLatin1Char('%'));
    painter.setBrush(Qt::white);
    // The white part scales to 88 pixels inside the 90 pixel track: level 50 gives 44, level 100
    // gives 88.
    painter.drawRoundedRect(75, 84, level * 88 / 100, 3, 2, 2);
}

QImage KeyPictureComposer::compose(const KeyPictureRecipe& recipe)
{
    if (recipe.source.isNull())
        return {};
    QImage image = TilePictureCache::scaled(recipe.source, recipe.size);
    if (!recipe.title.text.isEmpty()) {
        // QPainter cannot paint on every format, an 8-bit indexed one for example, so others are
        // converted first, keeping an alpha channel if there is one.
        if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32
            && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(
                image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (!drawTitleFromGlyphs(image, recipe.title))
            drawTitle(image, image.size(), recipe.title);
    }
    if (recipe.levelBar)
        drawLevelBar(image, recipe.level);
    return image;
}
