/*
 * Creates the streaming panels through virtual methods, called on whichever factory is current, so
 * that another factory can replace both panels.
 */
#include "streaming/streamingpanelfactory.h"

#include "streaming/obs/obspropertyinspector.h"
#include "streaming/youtube/youtubepluginwidget.h"

namespace {

// Returned by reference so that setInstance can assign through it; the local static starts as
// null.
StreamingPanelFactory*& current()
{
    static StreamingPanelFactory* factory = nullptr;
    return factory;
}

} // namespace

OBSPropertyInspector* StreamingPanelFactory::createOBSPropertyInspector(QWidget* parent)
{
    return new OBSPropertyInspector(parent);
}

YouTubePluginWidget* StreamingPanelFactory::createYouTubePluginWidget(QWidget* parent)
{
    return new YouTubePluginWidget(parent);
}

StreamingPanelFactory* StreamingPanelFactory::instance()
{
    static StreamingPanelFactory own;
    return current() ? current() : &own;
}

void StreamingPanelFactory::setInstance(StreamingPanelFactory* factory)
{
    current() = factory;
}
