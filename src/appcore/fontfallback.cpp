/*
 * Puts one CJK family behind other font families through QFont's substitution table, which the
 * whole application shares.
 */
#include "appcore/fontfallback.h"

#include <QFont>
#include <QGuiApplication>

QString FontFallback::cjkFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

void FontFallback::install(const QStringList& families)
{
    for (const QString& family : families) {
        // Empty names are passed over, and so is the CJK family, which would otherwise become its
        // own substitute.
        if (!family.isEmpty() && family != cjkFamily() && !QFont::substitutes(family).contains(cjkFamily()))
            QFont::insertSubstitution(family, cjkFamily());
    }
}

QStringList FontFallback::familiesInUse(const QString& family)
{
    return QStringList {family} + QFont::substitutes(family);
}

QString FontFallback::getSoftwareDefaultFontFamily()
{
    return QGuiApplication::font().family();
}
