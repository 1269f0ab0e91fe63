#include "inspector/vtpropertyinspectorwidget.h"

#include "appcore/callrecorder.h"
#include "tiles/vtactioncanvaslabel.h"

VTPropertyInspectorWidget::VTPropertyInspectorWidget(QWidget* parent)
    : QWidget(parent)
{ }

void VTPropertyInspectorWidget::updatePropertyInspectorActionCanvasLabel(VTActionCanvasLabel* actionCanvasLabel)
{
    CallRecorder::record(QStringLiteral("VTPropertyInspectorWidget::updatePropertyInspectorActionCanvasLabel"),
        {QVariant::fromValue(actionCanvasLabel)});
}
