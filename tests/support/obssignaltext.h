#pragma once

#include "signalsequence.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vt::test {

// Readable texts of the OBS client's signals and their arguments, for comparing with expected ones in test tables:
// texts quoted, lists in brackets, JSON compact, value classes as their getters read.
QString obsValueText(const QVariant& value);
// "sigName(argument, argument)".
QString obsSignalText(const SignalSequence::Entry& entry);
QStringList obsSignalTexts(const QList<SignalSequence::Entry>& entries);

} // namespace vt::test
