/*
 * Hands fixed behaviour flags to the base class and adds nothing.
 */
#include "inspector/customselectbutton.h"

CustomSelectButton::CustomSelectButton(QWidget* parent)
    : MenuSelectButton(Behaviour {false, true, false}, parent)
{ }
