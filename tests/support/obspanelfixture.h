#pragma once

#include "streaming/obs/obspropertyinspector.h"
#include "support/scriptedobsstudio.h"

#include <memory>

namespace vt::test {

// Scenes S1 (x, cam) and S2 (z, group G holding a and b, y), the program scene S1, and inputs of mixer kinds and
// others, for the OBS panel's tests.
void scriptTwoScenes(ScriptedOBSStudio& obs);

// A panel on the database file whose stored connection points at the scripted OBS Studio, once its start-up
// requests, item lists and mute states are all answered; null (with a failed check logged) otherwise.
std::unique_ptr<OBSPropertyInspector> connectedPanel(
    ScriptedOBSStudio& obs, const QString& databasePath, OBSPropertyInspector::Seams seams = {});

// True once the panel has nothing pending and OBS has answered every request it got.
bool settled(const OBSPropertyInspector& panel, const ScriptedOBSStudio& obs);

} // namespace vt::test
