#pragma once

class OBSPropertyInspector;
class QWidget;
class YouTubePluginWidget;

// Makes the OBS and YouTube panels that the property inspector places in its page stack. The program's own panels
// are made unless a test sets another factory.
class StreamingPanelFactory
{
public:
    virtual ~StreamingPanelFactory() = default;

    virtual OBSPropertyInspector* createOBSPropertyInspector(QWidget* parent);
    virtual YouTubePluginWidget* createYouTubePluginWidget(QWidget* parent);

    // Never null. The factory set last, not owned; null restores the program's own.
    static StreamingPanelFactory* instance();
    static void setInstance(StreamingPanelFactory* factory);
};
