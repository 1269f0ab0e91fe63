/*
 * Builds the OBS and YouTube panels of the property inspector and shows the one that matches an
 * action identifier. buildStreamingPages has to run before showStreamingPage, which uses both
 * panel pointers without a null check. Key and appearance signals go from the inspector to the OBS
 * panel, and its settings and state come back through the reverse connections. Edited chat text
 * takes its own way back, through youtubeChatMessageChanged into the setting.
 */
#include "inspector/vtpropertyinspectorwidget.h"

#include "actions/actionregistry.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/streamingpanelfactory.h"
#include "streaming/youtube/youtubepluginwidget.h"
#include "tiles/vtactioncanvaslabel.h"

namespace {

// Put before each short name below to form a full identifier. It is computed during static
// initialization, so fromShortForm must not depend on globals of other source files that may be
// constructed later.
const QString kPrefix = vt::actions::fromShortForm(QString());

bool isObsAction(const QString& uuid)
{
    static const QStringList actions {QStringLiteral("obsstudio.record"), QStringLiteral("obsstudio.stream"),
        QStringLiteral("obsstudio.virtualcamera"), QStringLiteral("obsstudio.scene"),
        QStringLiteral("obsstudio.source"), QStringLiteral("obsstudio.mixeraudio"),
        QStringLiteral("obsstudio.studiomode"), QStringLiteral("obsstudio.screenshot"),
        QStringLiteral("obsstudio.transition")};
    // The prefix is checked before it is cut off, and the remainder must equal a listed name in
    // full: "obsstudio.record" matches, "obsstudio.recorder" does not.
    return uuid.startsWith(kPrefix) && actions.contains(uuid.mid(kPrefix.size()));
}

} // namespace

void VTPropertyInspectorWidget::buildStreamingPages(QWidget* parent)
{
    StreamingPanelFactory* factory = StreamingPanelFactory::instance();
    m_obsPanel = factory->createOBSPropertyInspector(this);
    connect(
        this, &VTPropertyInspectorWidget::sigKeyDownForPrivatePluginAction, m_obsPanel, &OBSPropertyInspector::keyDown);
    connect(this, &VTPropertyInspectorWidget::sigKeyUpForPrivatePluginAction, m_obsPanel, &OBSPropertyInspector::keyUp);
    connect(this, &VTPropertyInspectorWidget::sigWillAppearForPrivatePluginAction, m_obsPanel,
        &OBSPropertyInspector::willAppear);
    connect(this, &VTPropertyInspectorWidget::sigWillDisappearForPrivatePluginAction, m_obsPanel,
        &OBSPropertyInspector::willDisappear);
    connect(m_obsPanel, &OBSPropertyInspector::sigSetSettings, this, &VTPropertyInspectorWidget::sigSetSettings);
    connect(m_obsPanel, &OBSPropertyInspector::sigSetState, this, &VTPropertyInspectorWidget::sigSetState);

    m_youTubePanel = factory->createYouTubePluginWidget(parent);
    connect(m_youTubePanel, &YouTubePluginWidget::chatMessageChanged, this,
        &VTPropertyInspectorWidget::youtubeChatMessageChanged);
    connect(m_youTubePanel, &YouTubePluginWidget::viewersCountsChanged, this,
        &VTPropertyInspectorWidget::viewersCountsChanged);
    // showStreamingPage calls this again each time it opens a YouTube page, so doOAuth has to
    // tolerate repeated calls.
    m_youTubePanel->doOAuth();
}

void VTPropertyInspectorWidget::showStreamingPage(VTActionCanvasLabel* tile, const QString& uuid)
{
    if (isObsAction(uuid)) {
        m_obsPanel->updatePropertyInspectorDisplay(uuid, tile->getContext(), tile->getSettings());
        m_obsPanel->show();
        if (!m_obsPanel->alreadySetServerInfo())
            m_obsPanel->showConnectInformation();
        return;
    }
    const bool chatMessage = uuid == kPrefix + QLatin1String("youtube.chatmessage");
    // An identifier that is neither OBS nor one of the two YouTube actions leaves both panels as
    // they are.
    if (!chatMessage && uuid != kPrefix + QLatin1String("youtube.viewers"))
        return;
    m_youTubePanel->doOAuth();
    if (chatMessage) {
        const QString message = tile->getYouTubeChatMessage();
        // The length counts UTF-16 units, so "Hi" gives 2 and a single emoji outside the basic
        // plane also gives 2.
        m_youTubePanel->setChatMessage(message, int(message.size()));
        m_youTubePanel->showChatMessageWidget();
    } else {
        m_youTubePanel->showViewersCountsWidget();
    }
    m_youTubePanel->show();
}

void VTPropertyInspectorWidget::youtubeChatMessageChanged(const QString& text)
{
    writeSetting(QStringLiteral("chatmessage"), text);
}
