#include "streaming/youtube/youtubepluginwidget.h"

YouTubePluginWidget::YouTubePluginWidget(QWidget* parent)
    : QWidget(parent)
{ }

void YouTubePluginWidget::setChatMessage(QString message, int length)
{
    Q_UNUSED(message)
    Q_UNUSED(length)
}

void YouTubePluginWidget::sendChatMessage(QString message)
{
    Q_UNUSED(message)
}
