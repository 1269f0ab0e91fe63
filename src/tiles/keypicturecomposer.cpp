#include "tiles/keypicturecomposer.h"

#include "tiles/tilepicturecache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

bool KeyTitle::operator==(const KeyTitle& other) const
{
    return text == other.text && pointSize == other.pointSize && bold == other.bold && italic == other.italic
        && underline == other.underline && doubled == other.doubled && color == other.color
        && alignment == other.alignment && fontFamily == other.fontFamily && baseFont == other.baseFont;
}

bool KeyPictureRecipe::operator==(const KeyPictureRecipe& other) const
{
    return source.cacheKey() == other.source.cacheKey() && size == other.size && levelBar == other.levelBar
        && level == other.level && title == other.title;
}

QFont KeyPictureComposer::titleFont(const KeyTitle& title)
{
    QFont font = title.baseFont;
    font.setFamily(title.fontFamily);
    font.setPointSize(title.pointSize);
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
    const QColor& color = title.color;
    const QColor inverse(255 - color.red(), 255 - color.green(), 255 - color.blue());
    const QPainterPath path = titlePath(QRect(QPoint(0, 0), size), titleFont(title), title.text, title.alignment);
    // Outline, fill, hairline: the order a separate title layer would be drawn in.
    painter.strokePath(path, QPen(inverse, 2));
    painter.fillPath(path, QBrush(color));
    painter.setPen(QPen(color, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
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
    if (level < 0) {
        painter.drawText(100, 70, QStringLiteral("!%"));
        return;
    }
    painter.drawText(100, 75, QString::number(level) + QLatin1Char('%'));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(75, 84, level * 88 / 100, 3, 2, 2);
}

QImage KeyPictureComposer::compose(const KeyPictureRecipe& recipe)
{
    if (recipe.source.isNull())
        return {};
    QImage image = TilePictureCache::scaled(recipe.source, recipe.size);
    if (!recipe.title.text.isEmpty()) {
        if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32
            && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(
                image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        drawTitle(image, image.size(), recipe.title);
    }
    if (recipe.levelBar)
        drawLevelBar(image, recipe.level);
    return image;
}
