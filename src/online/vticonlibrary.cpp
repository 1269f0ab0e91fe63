#include "online/vticonlibrary.h"

VTIconLibrary::VTIconLibrary(QWidget* parent)
    : QWidget(parent)
{ }

void VTIconLibrary::setVisible(bool visible)
{
    Q_UNUSED(visible)
}
