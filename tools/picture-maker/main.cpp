// vt-picture-maker <table> <icon theme folder> <output folder>: draws every picture the table lists, each a glyph of
// the icon theme in white on a coloured ground (the bare forms have no ground and draw the glyph in the colour), and
// writes it under the output folder at the table's path. The table (resources/pictures/pictures.txt) has one picture a
// line:
//     <path below the output folder> <form> <colour> <icon name>
// where the form is one of those in kForms below. Lines starting with '#' are comments. It exits 1, naming the
// line, when an icon is not in the theme or a picture cannot be written, so a table and a theme that no longer
// agree are noticed.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

enum class Ground
{
    Square,
    Rounded,
    Circle,
    None,
    // The white glyph alone, for the small pictures of controls drawn on the window's dark ground.
    Bare
};

struct Form
{
    const char* name;
    QSize size;
    Ground ground;
    // The glyph's side, and its centre (a key picture keeps its lower part free for the title).
    int glyph;
    QPointF centre;
};

const Form kForms[] = {
    {"key", {72, 72}, Ground::Square, 38, {36, 31}},
    {"list", {40, 40}, Ground::Rounded, 24, {20, 20}},
    {"category", {40, 40}, Ground::Circle, 22, {20, 20}},
    {"group", {48, 48}, Ground::Circle, 26, {24, 24}},
    {"wide", {176, 112}, Ground::Rounded, 64, {88, 56}},
    {"overlay", {176, 112}, Ground::None, 40, {146, 30}},
    {"scene", {76, 76}, Ground::Circle, 40, {38, 38}},
    {"default", {256, 256}, Ground::Square, 120, {128, 120}},
    {"glyph", {24, 24}, Ground::Bare, 20, {12, 12}},
    {"delay", {50, 24}, Ground::Bare, 20, {25, 12}},
    {"status", {24, 24}, Ground::Circle, 16, {12, 12}},
    {"close", {18, 18}, Ground::Bare, 12, {9, 9}},
    {"bell", {32, 32}, Ground::Bare, 28, {16, 16}},
    {"portrait", {64, 64}, Ground::Circle, 38, {32, 32}},
    {"badge", {32, 32}, Ground::Circle, 20, {16, 16}},
};

const Form* formNamed(const QString& name)
{
    for (const Form& form : kForms) {
        if (name == QLatin1String(form.name))
            return &form;
    }
    return nullptr;
}

// The theme's drawing of an icon: the monochrome sizes first, as their lines stay clear when drawn large.
QString iconFile(const QString& theme, const QString& name)
{
    static const char* const sizes[] = {"22", "16", "24", "32", "48", "64"};
    const QStringList contexts = QDir(theme).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const char* size : sizes) {
        for (const QString& context : contexts) {
            const QString path = QStringLiteral("%1/%2/%3/%4.svg").arg(theme, context, QLatin1String(size), name);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

// The glyph alone, in one colour: the theme's colours only mark where the drawing is.
QImage tintedGlyph(QSvgRenderer& renderer, int side, const QColor& colour)
{
    QImage glyph(side, side, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(glyph.rect(), colour);
    }
    return glyph;
}

QImage draw(const Form& form, const QColor& colour, QSvgRenderer& renderer)
{
    QImage picture(form.size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(form.size));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    switch (form.ground) {
    case Ground::Square:
        painter.fillRect(area, colour);
        break;
    case Ground::Rounded:
        painter.drawRoundedRect(area, form.size.height() / 5.0, form.size.height() / 5.0);
        break;
    case Ground::Circle:
        painter.drawEllipse(area.center(), form.size.width() / 2.0, form.size.height() / 2.0);
        break;
    case Ground::None:
        // An overlay lays its glyph on a darker disc, so it shows on any knob picture.
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawEllipse(form.centre, form.glyph * 0.8, form.glyph * 0.8);
        break;
    case Ground::Bare:
        break;
    }
    // A bare glyph is drawn in the line's colour, any other in white on the coloured ground.
    const QImage glyph = tintedGlyph(renderer, form.glyph, form.ground == Ground::Bare ? colour : QColor(Qt::white));
    painter.drawImage(form.centre - QPointF(form.glyph / 2.0, form.glyph / 2.0), glyph);
    return picture;
}

int fail(const QString& text)
{
    std::fprintf(stderr, "vt-picture-maker: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return fail(QStringLiteral("usage: vt-picture-maker <table> <icon theme folder> <output folder>"));
    QFile table(arguments.at(1));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(table.fileName()));
    const QString& theme = arguments.at(2);
    const QDir output(arguments.at(3));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QTextStream lines(&table);
    int lineNumber = 0;
    int written = 0;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(blanks);
        const QString where = QStringLiteral("line %1 (%2)").arg(lineNumber).arg(line);
        if (fields.size() != 4)
            return fail(where + QStringLiteral(": needs a path, a form, a colour and an icon"));
        const Form* form = formNamed(fields.at(1));
        if (!form)
            return fail(where + QStringLiteral(": no form \"%1\"").arg(fields.at(1)));
        const QColor colour(fields.at(2));
        if (!colour.isValid())
            return fail(where + QStringLiteral(": no colour \"%1\"").arg(fields.at(2)));
        const QString icon = iconFile(theme, fields.at(3));
        QSvgRenderer renderer(icon);
        if (icon.isEmpty() || !renderer.isValid())
            return fail(where + QStringLiteral(": the theme %1 has no icon \"%2\"").arg(theme, fields.at(3)));
        const QString path = output.filePath(fields.at(0));
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QImage picture = draw(*form, colour, renderer);
        // Pictures kept as JPEG have no transparency: they are laid on the dark ground the window has.
        const bool jpeg = path.endsWith(QLatin1String(".jpg"));
        QImage flat(picture.size(), QImage::Format_RGB32);
        if (jpeg) {
            flat.fill(QColor(0x20, 0x20, 0x22));
            QPainter(&flat).drawImage(0, 0, picture);
        }
        if (!(jpeg ? flat.save(path, "JPG", 95) : picture.save(path, "PNG")))
            return fail(where + QStringLiteral(": cannot write %1").arg(path));
        ++written;
    }
    std::printf("vt-picture-maker: %d pictures written under %s\n", written, qPrintable(output.path()));
    return 0;
}
