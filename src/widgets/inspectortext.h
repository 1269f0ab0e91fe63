#pragma once

#include "appcore/languageutilities.h"

#include <QString>

namespace vt::inspector {

// The text of a translation key in the current language, or the fallback when the language pack lacks it.
inline QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromUtf8(key), QString::fromUtf8(fallback));
}

} // namespace vt::inspector
