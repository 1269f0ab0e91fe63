#pragma once

#include "platform/profileinformation.h"

#include <QList>

// Whatever shows a device's scenes in their order (the scene panel). The inspector's scene chooser lists the scenes
// as it shows them, without knowing the panel.
class SceneListSource
{
public:
    virtual ~SceneListSource() = default;
    virtual QList<ProfileInformation> getProfileInformationList() const = 0;
};
