#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>

class QPaintDevice;

// How a key's title is drawn: the text and the look the state gives it.
struct KeyTitle
{
    QString text;
    // The font the title starts from before the state's family, size and style are applied (the application font).
    QFont baseFont;
    QString fontFamily;
    int pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::white;
    QString alignment = QStringLiteral("bottom");
    // The large key of some models draws its title at twice the size.
    bool doubled = false;

    bool operator==(const KeyTitle& other) const;
    bool operator!=(const KeyTitle& other) const { return !(*this == other); }
};

// Everything one key picture is made of. Two recipes that compare equal give the same picture.
struct KeyPictureRecipe
{
    // Shown as it is, scaled to size (smooth, ignoring the aspect ratio) when its size differs.
    QImage source;
    QSize size;
    KeyTitle title;
    // The level bar of the big knob display; a negative level is drawn as unreadable.
    bool levelBar = false;
    int level = 0;

    bool isNull() const { return source.isNull(); }
    bool operator==(const KeyPictureRecipe& other) const;
    bool operator!=(const KeyPictureRecipe& other) const { return !(*this == other); }
};

// The key picture as a pure function of its recipe: no tile, no files, no settings. Safe from any thread.
class KeyPictureComposer
{
public:
    KeyPictureComposer() = delete;

    static QImage compose(const KeyPictureRecipe& recipe);
    // The title onto a picture or pixmap of the given size: inverse-colour outline, fill, hairline.
    static void drawTitle(QPaintDevice& target, const QSize& size, const KeyTitle& title);
    // The same title built from glyphs drawn once and kept, much cheaper for titles that keep changing; false
    // (nothing drawn) for a title it cannot draw so, which drawTitle then draws.
    static bool drawTitleFromGlyphs(QImage& image, const KeyTitle& title);
    // The outline of a (possibly multi-line) title laid out in rect by the alignment ("top", "bottom", else middle).
    static QPainterPath titlePath(const QRect& rect, const QFont& font, const QString& text, const QString& alignment);
    static QFont titleFont(const KeyTitle& title);
    static void drawLevelBar(QImage& image, int level);
};
