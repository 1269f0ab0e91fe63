/*
 * Translates the accept list of a web page's file input into filter strings for Qt's file dialogs.
 * nameFilters() sorts the entries by their form, and the helpers look them up in the MIME
 * database, adding to two lists in step: the bare patterns and the finished filters. Entries that
 * match nothing add to neither list.
 */
#include "webengine/namefilters.h"

#include <QMimeDatabase>

namespace {

// Builds Qt's "description (patterns)" form, such as "PNG image (*.png)".
QString filterFor(const QMimeType& type, const QStringList& patterns)
{
    return type.comment() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

void applySuffix(const QString& suffix, QStringList& globs, QStringList& filters)
{
    // The lookup needs a file name, so ".png" becomes "filename.png"; MatchExtension goes by the
    // name alone, and no such file has to exist. For an unknown suffix Qt answers with its valid
    // default type, so the suffix still gets a filter.
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QStringLiteral("filename") + suffix, QMimeDatabase::MatchExtension);
    if (!type.isValid())
        return;
    // Only the suffix asked for is used, not the type's other patterns: ".jpg" does not bring in
    // "*.jpeg".
    const QString glob = QLatin1Char('*') + suffix;
    globs.append(glob);
    filters.append(filterFor(type, {glob}));
}

void applyMimeName(const QString& name, QStringList& globs, QStringList& filters)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    if (!type.isValid() || type.globPatterns().isEmpty())
        return;
    globs.append(type.globPatterns());
    filters.append(filterFor(type, type.globPatterns()));
}

void applyWildcard(const QString& wildcard, QStringList& globs, QStringList& filters)
{
    // Listing every type is costly, so it is done once and kept for later calls.
    static const QList<QMimeType> all = QMimeDatabase().allMimeTypes();
    const QString prefix = QString(wildcard).remove(QStringLiteral("/*"));
    for (const QMimeType& type : all) {
        if (type.name().startsWith(prefix) && !type.globPatterns().isEmpty()) {
            globs.append(type.globPatterns());
            filters.append(filterFor(type, type.globPatterns()));
        }
    }
}

void applyTypeOrWildcard(const QString& entry, QStringList& globs, QStringList& filters)
{
    if (entry.contains(QLatin1Char('/')) && !entry.endsWith(QLatin1Char('*')))
        applyMimeName(entry, globs, filters);
    else if (entry.endsWith(QLatin1String("/*")))
        applyWildcard(entry, globs, filters);
}

} // namespace

QStringList nameFilters(const QStringList& acceptedTypes)
{
    if (acceptedTypes.isEmpty())
        return {};
    QStringList globs;
    QStringList filters;
    for (const QString& entry : acceptedTypes) {
        if (entry.startsWith(QLatin1Char('.')) && !entry.contains(QLatin1Char(' '))) {
            applySuffix(entry, globs, filters);
        } else if (entry.startsWith(QLatin1Char('.'))) {
            // One entry may hold several types: ".png image/gif" is split and each part handled by
            // its own form.
            for (const QString& part : entry.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (part.startsWith(QLatin1Char('.')))
                    applySuffix(part, globs, filters);
                else
                    applyTypeOrWildcard(part, globs, filters);
            }
        } else {
            applyTypeOrWildcard(entry, globs, filters);
        }
    }
    // Added last because the patterns are complete only after the loop, yet placed first: ".png"
    // and ".gif" give "Accepted types (*.png *.gif)" at the top.
    filters.prepend(QStringLiteral("Accepted types (%1)").arg(globs.join(QLatin1Char(' '))));
    return filters;
}
