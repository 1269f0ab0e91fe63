#pragma once

#include "profiles/actionuuids.h"

#include <QString>

// Action UUIDs and model keys the key tile treats specially; compared whole and case-sensitively.
namespace vt::tiles {

using vt::actions::isGroupKind;
using vt::actions::kKnobOperatingGroup;
using vt::actions::kMultiActionRandom;
using vt::actions::kMultiActionRoutine;
inline const QString kMultimedia = QStringLiteral("com.corvel.vantor.system.multimedia");
inline const QString kDeviceBrightness = QStringLiteral("com.corvel.vantor.device.brightness");
inline const QString kPageChange = QStringLiteral("com.corvel.vantor.page.change");
inline const QString kSystemVolume = QStringLiteral("com.corvel.vantor.system.volume");
inline const QString kHotkey = QStringLiteral("com.corvel.vantor.system.hotkey");
inline const QString kHotkeySwitch = QStringLiteral("com.corvel.vantor.system.hotkeySwitch");
inline const QString kMicrophone = QStringLiteral("com.corvel.vantor.quickcontrol.microphone");
inline const QString kPageIndicator = QStringLiteral("com.corvel.vantor.page.indicator");
inline const QString kPageGoto = QStringLiteral("com.corvel.vantor.page.goto");

inline const QString kVelkRV70 = QStringLiteral("Velk-RV70");
inline const QString kVelkRV20 = QStringLiteral("Velk-RV20");

// The models whose knob keeps one page-change action on every page, and whose knob shows the RV50 brightness picture.
bool isRV50KnobGroupModel(const QString& modelKey);
// The models whose key at column 3, row 0 is a 140-pixel key.
bool isLargeKeyModel(const QString& modelKey);

} // namespace vt::tiles
