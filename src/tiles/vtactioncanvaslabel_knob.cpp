#include "plugins/vtpluginmanager.h"
#include "tiles/vtactioncanvaslabel.h"

void VTActionCanvasLabel::performActionKnob(KnobActionType type, bool isPressed)
{
    observeEntry("performActionKnob", {m_location, static_cast<int>(type), isPressed});
}
