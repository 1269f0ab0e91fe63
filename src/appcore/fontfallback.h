#pragma once

#include <QString>
#include <QStringList>

// The program's fonts (those it carries, and the desktop's default) have no Chinese, Japanese or Korean characters,
// except the Japanese edition's own: every edition lets each of them be followed by the CJK font that
// scripts/install-deps installs from Debian (fonts-wqy-microhei). A character the first font lacks is then drawn
// with that font, the same on every machine, instead of with whatever the system finds or as a box.
class FontFallback
{
public:
    FontFallback() = delete;

    // The family of the application's default font.
    static QString getSoftwareDefaultFontFamily();
    static QString cjkFamily();
    // Makes the CJK family follow each of the families, wherever a font names them (widgets, style sheets, key
    // titles). A family it already follows is left as it is.
    static void install(const QStringList& families);
    // The family and those that follow it, in the order characters are looked for in them.
    static QStringList familiesInUse(const QString& family);
};
