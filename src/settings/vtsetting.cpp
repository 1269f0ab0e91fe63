#include "settings/vtsetting.h"

VTSetting::VTSetting(QWidget* parent)
    : QWidget(parent)
{ }

void VTSetting::setVisible(bool visible)
{
    // An empty window would only puzzle the user; the settings window stays closed until it is built.
    Q_UNUSED(visible)
}
