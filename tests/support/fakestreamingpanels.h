#pragma once

// Fakes of the OBS and YouTube panels for the property inspector's tests: each call the inspector makes is recorded
// in the CallRecorder as "OBSPropertyInspector::<operation>" or "YouTubePluginWidget::<operation>" with its
// arguments. While a FakeStreamingPanels lives, every new inspector is built with these fakes.

#include "streaming/obs/obspropertyinspector.h"
#include "streaming/streamingpanelfactory.h"
#include "streaming/youtube/youtubepluginwidget.h"

namespace vt::test {

class FakeOBSPropertyInspector : public OBSPropertyInspector
{
public:
    using OBSPropertyInspector::OBSPropertyInspector;

    void updatePropertyInspectorDisplay(
        const QString& actionUUID, const QString& context, const QJsonObject& settings) override;
    void showConnectInformation() override;
    bool alreadySetServerInfo() const override { return serverInfoSet; }
    void keyDown(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction) override;
    void keyUp(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction) override;
    void willAppear(const QString& actionUUID, const QString& context, const QJsonObject& settings) override;
    void willDisappear(const QString& actionUUID, const QString& context) override;

    bool serverInfoSet = false;
};

class FakeYouTubePluginWidget : public YouTubePluginWidget
{
public:
    using YouTubePluginWidget::YouTubePluginWidget;

    void doOAuth() override;
    void setChatMessage(QString message, int length) override;
    void showChatMessageWidget() override;
    void showViewersCountsWidget() override;
    void sendChatMessage(QString message) override;
    void showViewersCounts() override;
};

class FakeStreamingPanels : public StreamingPanelFactory
{
public:
    FakeStreamingPanels() { StreamingPanelFactory::setInstance(this); }
    ~FakeStreamingPanels() override { StreamingPanelFactory::setInstance(nullptr); }
    FakeStreamingPanels(const FakeStreamingPanels&) = delete;
    FakeStreamingPanels& operator=(const FakeStreamingPanels&) = delete;

    OBSPropertyInspector* createOBSPropertyInspector(QWidget* parent) override;
    YouTubePluginWidget* createYouTubePluginWidget(QWidget* parent) override;
};

} // namespace vt::test
