#include "inspector/vtmultiactiondelaysconfigwidget.h"

VTMultiActionDelaysConfigWidget::VTMultiActionDelaysConfigWidget(QWidget* parent)
    : QWidget(parent)
{ }

void VTMultiActionDelaysConfigWidget::setMultiActionDelays(int delay1, int delay2)
{
    Q_UNUSED(delay1)
    Q_UNUSED(delay2)
}
