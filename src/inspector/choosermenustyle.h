#pragma once

#include <QString>

namespace vt::inspector {

// The look of the soundboard and media-key choosers: a dark button with a down arrow and a dark menu.
inline QString chooserButtonStyle()
{
    return QStringLiteral("QPushButton { background-color: rgb(61, 61, 61); "
                          "background-image: url(:/images/arrow_down_icon.png); background-origin: content; "
                          "background-position: right; background-repeat: no-repeat; "
                          "border: 1px solid rgb(122, 122, 122); padding-right: 4px; padding-left: 2px; "
                          "text-align: left; font-size: 12px; color: rgb(255, 255, 255); }"
                          "QPushButton:hover { background-color: rgb(71, 71, 71); }");
}

inline QString chooserMenuStyle()
{
    return QStringLiteral("QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                          "QMenu::item { color: rgb(255, 255, 255); background-color: rgb(71, 71, 71); padding: 3px; }"
                          "QMenu::item:selected { background-color: rgb(0, 120, 255); }");
}

} // namespace vt::inspector
