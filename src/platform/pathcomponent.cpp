/*
 * Judges the text alone, without touching the file system; a backslash is refused on every
 * platform.
 */
#include "platform/pathcomponent.h"

namespace PathComponent {

bool isPlain(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace PathComponent
