/*
 * Takes the default behaviour: centred text and no reaction while empty.
 */
#include "widgets/vtbaseselectbutton.h"

VTBaseSelectButton::VTBaseSelectButton(QWidget* parent)
    : MenuSelectButton(Behaviour {}, parent)
{ }
