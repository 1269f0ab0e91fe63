/*
 * Overrides the operations of both panels so that a call leaves a record and does nothing else.
 * Records carry the base class's name, not the fake's, followed by the arguments in the order of
 * the signature. The factory methods at the end hand these fakes out through the base types, so
 * the calling code needs no change.
 */
#include "support/fakestreamingpanels.h"

#include "support/callrecorder.h"

namespace vt::test {

// The base version is not called, so the panel's display stays as its constructor left it.
void FakeOBSPropertyInspector::updatePropertyInspectorDisplay(
    const QString& actionUUID, const QString& context, const QJsonObject& settings)
{
    CallRecorder::record(
        QStringLiteral("OBSPropertyInspector::updatePropertyInspectorDisplay"), {actionUUID, context, settings});
}

void FakeOBSPropertyInspector::showConnectInformation()
{
    CallRecorder::record(QStringLiteral("OBSPropertyInspector::showConnectInformation"));
}

// Press and release are recorded under separate names with the same three arguments, so a test can
// tell them apart by name.
void FakeOBSPropertyInspector::keyDown(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction)
{
    CallRecorder::record(QStringLiteral("OBSPropertyInspector::keyDown"), {actionUUID, settings, isInMultiAction});
}

void FakeOBSPropertyInspector::keyUp(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction)
{
    CallRecorder::record(QStringLiteral("OBSPropertyInspector::keyUp"), {actionUUID, settings, isInMultiAction});
}

void FakeOBSPropertyInspector::willAppear(
    const QString& actionUUID, const QString& context, const QJsonObject& settings)
{
    CallRecorder::record(QStringLiteral("OBSPropertyInspector::willAppear"), {actionUUID, context, settings});
}

// Settings are not passed here, so the record has two arguments where willAppear has three.
void FakeOBSPropertyInspector::willDisappear(const QString& actionUUID, const QString& context)
{
    CallRecorder::record(QStringLiteral("OBSPropertyInspector::willDisappear"), {actionUUID, context});
}

void FakeYouTubePluginWidget::doOAuth()
{
    CallRecorder::record(QStringLiteral("YouTubePluginWidget::doOAuth"));
}

// The length is recorded as given and not compared with the message's own size, so a test can
// check both.
void FakeYouTubePluginWidget::setChatMessage(QString message, int length)
{
    CallRecorder::record(QStringLiteral("YouTubePluginWidget::setChatMessage"), {message, length});
}

void FakeYouTubePluginWidget::showChatMessageWidget()
{
    CallRecorder::record(QStringLiteral("YouTubePluginWidget::showChatMessageWidget"));
}

void FakeYouTubePluginWidget::showViewersCountsWidget()
{
    CallRecorder::record(QStringLiteral("YouTubePluginWidget::showViewersCountsWidget"));
}

void FakeYouTubePluginWidget::sendChatMessage(QString message)
{
    CallRecorder::record(QStringLiteral("YouTubePluginWidget::sendChatMessage"), {message});
}

void FakeYouTubePluginWidget::showViewersCounts()
{
    CallRecorder::record(QStringLiteral("YouTubePluginWidget::showViewersCounts"));
}

// The inherited constructor still runs the real panel's construction. The new object belongs to
// its parent; with a null parent the caller has to delete it.
OBSPropertyInspector* FakeStreamingPanels::createOBSPropertyInspector(QWidget* parent)
{
    return new FakeOBSPropertyInspector(parent);
}

YouTubePluginWidget* FakeStreamingPanels::createYouTubePluginWidget(QWidget* parent)
{
    return new FakeYouTubePluginWidget(parent);
}

} // namespace vt::test
