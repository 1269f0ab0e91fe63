#pragma once

#include "widgets/menuselectbutton.h"

// The inspector's chooser for short fixed lists: left-aligned text, no separators, and a menu that keeps the
// button's width instead of widening to its longest entry.
class CustomSelectButton : public MenuSelectButton
{
    Q_OBJECT

public:
    explicit CustomSelectButton(QWidget* parent = nullptr);
};
