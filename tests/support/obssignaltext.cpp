/*
 * Turns recorded signals into one-line strings that a test can compare as plain text. Each entry's
 * arguments go one by one through a chain of exact type checks that picks the format, and the
 * results are joined behind the signal's name. Value classes are written from their getters, with
 * small helpers for quoting, lists and JSON, so nested values look the same wherever they appear.
 * No state is kept between calls.
 */
#include "obssignaltext.h"

#include "streaming/obs/obsinput.h"
#include "streaming/obs/obsoutputstatus.h"
#include "streaming/obs/obssceneitem.h"
#include "streaming/obs/obsscenes.h"
#include "streaming/obs/obsstats.h"
#include "streaming/obs/obstransition.h"
#include "streaming/obs/obstransitionsettings.h"
#include "streaming/obs/obsversion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vt::test {

namespace {

// QJsonObject keeps its keys sorted, so the text does not depend on the order in which they were
// inserted.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString json(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The quotes make an empty string visible as "". Quotes inside the text are not escaped.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// An empty list gives [], while a list with one empty string gives [""].
QString texts(const QList<QString>& list)
{
    QStringList parts;
    for (const QString& text : list)
        parts.append(quoted(text));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Takes a lambda or a plain function such as transitionText, as long as its result can be appended
// to a QStringList.
template<class T, class Describe> QString list(const QList<T>& values, Describe describe)
{
    QStringList parts;
    for (const T& value : values)
        parts.append(describe(value));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Each arg() call fills the lowest-numbered markers left: the names take %1 and %2, the duration
// %3, the last three strings %4 to %6. The number needs a call of its own because the overload
// with several arguments takes only strings.
QString transitionText(const OBSTransitionSettings& t)
{
    return QStringLiteral("OBSTransitionSettings(%1, %2, %3, fixed %4, configurable %5, %6)")
        .arg(quoted(t.transitionName()), quoted(t.transitionKind()))
        .arg(t.transitionDuration())
        .arg(flag(t.transitionFixed()), flag(t.transitionConfigurable()), json(t.transitionSettings()));
}

} // namespace

// Types are compared exactly and nothing is converted, so the text also shows a change of argument
// type: an int 1 gives 1, a bool gives true, and a qint64 matches no branch and ends as
// <qlonglong>.
QString obsValueText(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QString>())
        return quoted(value.toString());
    if (type == QMetaType::fromType<bool>())
        return flag(value.toBool());
    if (type == QMetaType::fromType<int>())
        return QString::number(value.toInt());
    // 17 significant digits keep any two different doubles apart; 0.1 reads 0.10000000000000001.
    if (type == QMetaType::fromType<double>())
        return QString::number(value.toDouble(), 'g', 17);
    if (type == QMetaType::fromType<QList<QString>>())
        return texts(value.value<QList<QString>>());
    if (type == QMetaType::fromType<QJsonArray>())
        return json(value.toJsonArray());
    if (type == QMetaType::fromType<QJsonObject>())
        return json(value.toJsonObject());
    if (type == QMetaType::fromType<OBSInput>())
        return QStringLiteral("OBSInput") + json(value.value<OBSInput>().getInputData());
    // Elements of a list are bare JSON without the class name that a single OBSInput gets.
    if (type == QMetaType::fromType<QList<OBSInput>>())
        return list(value.value<QList<OBSInput>>(), [](const OBSInput& i) { return json(i.getInputData()); });
    if (type == QMetaType::fromType<QList<OBSSceneItem>>())
        return list(
            value.value<QList<OBSSceneItem>>(), [](const OBSSceneItem& i) { return json(i.getSceneItemData()); });
    // All three strings go in with one arg() call, which replaces the markers in a single pass, so
    // a scene name containing %2 stays as it is.
    if (type == QMetaType::fromType<OBSScenes>()) {
        const OBSScenes scenes = value.value<OBSScenes>();
        return QStringLiteral("OBSScenes(%1, %2, %3)")
            .arg(quoted(scenes.currentProgramSceneName()), quoted(scenes.currentPreviewSceneName()),
                json(scenes.scenes()));
    }
    // The RPC version is made a string first so that all seven values fit into one arg() call.
    if (type == QMetaType::fromType<OBSVersion>()) {
        const OBSVersion v = value.value<OBSVersion>();
        return QStringLiteral("OBSVersion(%1, %2, %3, %4, %5, %6, %7)")
            .arg(quoted(v.pluginVersion()), quoted(v.obsVersion()), QString::number(v.rpcVersion()),
                texts(v.availableRequests()), texts(v.supportedImageFormats()), quoted(v.platform()),
                quoted(v.platformDescription()));
    }
    // arg() reads markers of up to two digits, so %10 is the tenth value and not %1 followed by a
    // zero. The first call fills %1 to %5, then the numbers follow in marker order.
    if (type == QMetaType::fromType<OBSOutputStatus>()) {
        const OBSOutputStatus s = value.value<OBSOutputStatus>();
        return QStringLiteral("OBSOutputStatus(active %1, paused %2, reconnecting %3, %4, %5, %6 ms, congestion %7, "
                              "%8 bytes, %9 of %10 frames skipped)")
            .arg(flag(s.outputActive()), flag(s.outputPaused()), flag(s.outputReconnecting()), quoted(s.outputPath()),
                quoted(s.outputTimecode()))
            .arg(s.outputDuration())
            .arg(s.outputCongestion())
            .arg(s.outputBytes())
            .arg(s.outputSkippedFrames())
            .arg(s.outputTotalFrames());
    }
    if (type == QMetaType::fromType<OBSTransition>()) {
        const OBSTransition t = value.value<OBSTransition>();
        return QStringLiteral("OBSTransition(%1, %2, %3)")
            .arg(quoted(t.currentSceneTransitionName()), quoted(t.currentSceneTransitionKind()),
                list(t.transitions(), transitionText));
    }
    // The calls must stay in the order of the markers, since each fills the lowest one left. A
    // double is written with arg()'s default of six significant digits, not the 17 that
    // obsValueText uses.
    if (type == QMetaType::fromType<OBSStats>()) {
        const OBSStats s = value.value<OBSStats>();
        return QStringLiteral("OBSStats(cpu %1, memory %2, disk %3, %4 fps, %5 ms, render %6 of %7, output %8 of %9, "
                              "messages %10 in %11 out)")
            .arg(s.cpuUsage())
            .arg(s.memoryUsage())
            .arg(s.availableDiskSpace())
            .arg(s.activeFps())
            .arg(s.averageFrameRenderTime())
            .arg(s.renderSkippedFrames())
            .arg(s.renderTotalFrames())
            .arg(s.outputSkippedFrames())
            .arg(s.outputTotalFrames())
            .arg(s.webSocketSessionIncomingMessages())
            .arg(s.webSocketSessionOutgoingMessages());
    }
    if (type == QMetaType::fromType<OBSTransitionSettings>())
        return transitionText(value.value<OBSTransitionSettings>());
    // A type without a branch shows only its name, so two different values of it compare equal. An
    // invalid QVariant gives <>.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(type.name()));
}

// A signal without arguments gives its name followed by ().
QString obsSignalText(const SignalSequence::Entry& entry)
{
    QStringList arguments;
    for (const QVariant& argument : entry.arguments)
        arguments.append(obsValueText(argument));
    return QString::fromLatin1(entry.name) + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Keeps order and count, so index i of the result belongs to entry i.
QStringList obsSignalTexts(const QList<SignalSequence::Entry>& entries)
{
    QStringList result;
    for (const SignalSequence::Entry& entry : entries)
        result.append(obsSignalText(entry));
    return result;
}

} // namespace vt::test
