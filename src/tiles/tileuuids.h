/*
 * Gathers in vt::tiles the action identifiers that tile code compares a record's UUID with, some
 * taken over by using-declarations and the others looked up in the action registry by kind.
 */
#pragma once

#include "actions/actionregistry.h"
#include "profiles/actionuuids.h"

#include <QString>

// The built-in actions the key tile treats specially, by the registry's first identifier of each kind; compared
// whole and case-sensitively.
namespace vt::tiles {

using vt::actions::ActionKind;
using vt::actions::isGroupKind;
using vt::actions::kBackToParent;
using vt::actions::kKnobOperatingGroup;
using vt::actions::kMultiActionRandom;
using vt::actions::kMultiActionRoutine;
using vt::actions::kOpenChild;
using vt::actions::kPageChange;
// These strings are filled while the program initialises its globals, so initialisers in other
// source files must not count on them. Being inline, each is one object shared by all files that
// include this header.
inline const QString kPagePrevious = vt::actions::identifierOf(ActionKind::PagePrevious);
inline const QString kPageNext = vt::actions::identifierOf(ActionKind::PageNext);
inline const QString kSystemOpen = vt::actions::identifierOf(ActionKind::Open);
inline const QString kMultimedia = vt::actions::identifierOf(ActionKind::Multimedia);
inline const QString kDeviceBrightness = vt::actions::identifierOf(ActionKind::DeviceBrightness);
inline const QString kSystemVolume = vt::actions::identifierOf(ActionKind::SystemVolume);
inline const QString kHotkey = vt::actions::identifierOf(ActionKind::Hotkey);
// The record writer picks the picture key by this identifier.
inline const QString kHotkeySwitch = vt::actions::identifierOf(ActionKind::HotkeySwitch);
inline const QString kMicrophone = vt::actions::identifierOf(ActionKind::Microphone);
inline const QString kPageIndicator = vt::actions::identifierOf(ActionKind::PageIndicator);
inline const QString kPageGoto = vt::actions::identifierOf(ActionKind::PageGoto);

} // namespace vt::tiles
