#pragma once

#include "streaming/obs/obsinput.h"
#include "streaming/obs/obsoutputstatus.h"
#include "streaming/obs/obsscenes.h"
#include "streaming/obs/obstransition.h"
#include "streaming/obs/obstransitionsettings.h"
#include "streaming/obs/obsversion.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// OBS Studio's state as its answers and events last reported it, read by the OBS actions and the settings page.
struct OBSStateMirror
{
    OBSVersion version;
    QString recordDirectory;
    OBSOutputStatus streamStatus;
    OBSOutputStatus recordStatus;
    bool replayBufferActive = false;
    bool virtualCamActive = false;
    bool studioModeEnabled = false;
    QString currentSceneCollection;
    QList<QString> sceneCollections;
    OBSScenes scenes;
    QList<OBSInput> inputs;
    QList<QString> groups;
    QList<QString> inputKinds;
    QList<QString> transitionKinds;
    OBSTransition transitions;
    OBSTransitionSettings currentTransition;
    // Request id -> the scene, group or input an answer that carries only its id belongs to.
    QHash<QString, QJsonObject> pendingRequests;
};
