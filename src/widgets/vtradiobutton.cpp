#include "widgets/vtradiobutton.h"

VTRadioButton::VTRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
    setAutoExclusive(true);
}
