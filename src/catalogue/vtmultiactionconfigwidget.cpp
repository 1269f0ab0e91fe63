#include "catalogue/vtmultiactionconfigwidget.h"

VTMultiActionConfigWidget::VTMultiActionConfigWidget(QWidget* parent)
    : QWidget(parent)
{ }
