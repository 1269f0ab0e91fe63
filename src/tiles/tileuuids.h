#pragma once

#include "profiles/actionuuids.h"

#include <QString>

// Action UUIDs and picture sets the key tile treats specially; compared whole and case-sensitively.
namespace vt::tiles {

using vt::actions::isGroupKind;
using vt::actions::kBackToParent;
using vt::actions::kKnobOperatingGroup;
using vt::actions::kMultiActionRandom;
using vt::actions::kMultiActionRoutine;
using vt::actions::kOpenChild;
using vt::actions::kPageChange;
inline const QString kPagePrevious = QStringLiteral("com.corvel.vantor.page.previous");
inline const QString kPageNext = QStringLiteral("com.corvel.vantor.page.next");
inline const QString kSystemOpen = QStringLiteral("com.corvel.vantor.system.open");
inline const QString kMultimedia = QStringLiteral("com.corvel.vantor.system.multimedia");
inline const QString kDeviceBrightness = QStringLiteral("com.corvel.vantor.device.brightness");
inline const QString kSystemVolume = QStringLiteral("com.corvel.vantor.system.volume");
inline const QString kHotkey = QStringLiteral("com.corvel.vantor.system.hotkey");
inline const QString kHotkeySwitch = QStringLiteral("com.corvel.vantor.system.hotkeySwitch");
inline const QString kMicrophone = QStringLiteral("com.corvel.vantor.quickcontrol.microphone");
inline const QString kPageIndicator = QStringLiteral("com.corvel.vantor.page.indicator");
inline const QString kPageGoto = QStringLiteral("com.corvel.vantor.page.goto");

// The picture sets of the model catalogue that have pictures of their own for the tile's built-in actions.
inline const QString kTouchStripPictureSet = QStringLiteral("RV70");
inline const QString kThreeKnobPictureSet = QStringLiteral("RV50");

} // namespace vt::tiles
