#pragma once

// Stand-in until the YouTube integration is built: an empty panel whose operations do nothing, so no chat message
// is posted and no viewer count arrives; its signals are the real ones, raised by nothing yet. The operations are
// virtual so that tests can watch the property inspector call them.

#include <QString>
#include <QWidget>

class YouTubePluginWidget : public QWidget
{
    Q_OBJECT

public:
    explicit YouTubePluginWidget(QWidget* parent = nullptr);

    virtual void doOAuth() { }
    virtual void setChatMessage(QString message, int length);
    virtual void showChatMessageWidget() { }
    virtual void showViewersCountsWidget() { }
    virtual void sendChatMessage(QString message);
    virtual void showViewersCounts() { }

Q_SIGNALS:
    void chatMessageChanged(const QString& message);
    void viewersCountsChanged(const QString& counts);
};
