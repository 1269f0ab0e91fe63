#pragma once

#include <QString>

// Built-in action UUIDs that the profile store, the key tiles and the device views all recognise; compared whole and
// case-sensitively.
namespace vt::actions {

inline const QString kOpenChild = QStringLiteral("com.corvel.vantor.profile.openchild");
inline const QString kBackToParent = QStringLiteral("com.corvel.vantor.profile.backtoparent");
inline const QString kMultiActionRoutine = QStringLiteral("com.corvel.vantor.multiactions.routine");
inline const QString kMultiActionRandom = QStringLiteral("com.corvel.vantor.multiactions.random");
inline const QString kKnobOperatingGroup = QStringLiteral("com.corvel.vantor.system.KnobOperatingGroup");
inline const QString kPageChange = QStringLiteral("com.corvel.vantor.page.change");
inline const QString kSoundboardPlayAudio = QStringLiteral("com.corvel.vantor.soundboard.playaudio");

// The action kinds whose record carries child actions ("Actions").
inline bool isGroupKind(const QString& uuid)
{
    return uuid == kMultiActionRoutine || uuid == kMultiActionRandom || uuid == kKnobOperatingGroup;
}

} // namespace vt::actions
