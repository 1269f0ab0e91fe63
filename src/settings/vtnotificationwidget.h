#pragma once

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

class QScrollArea;
class QVBoxLayout;
class SlideInMotion;
class VTDownloadItem;
class VTNotificationItem;

// A popup that slides in from the right edge of its parent and lists the notices left in "application_cache.json"
// (newest on top) and the downloads in progress, each with a cancel button. Hiding it marks the notices read and
// empties the file's list.
class VTNotificationWidget : public QLabel
{
    Q_OBJECT

public:
    explicit VTNotificationWidget(QWidget* parent = nullptr);
    ~VTNotificationWidget() override;

    void updateLocation(const QSize& parentSize);
    void updateDisplay();

Q_SIGNALS:
    void sigClearUnreadMessageNotifications(bool haveNotification);
    void sigCancelDownload(const QString& productID, const QString& downloadFile);

public Q_SLOTS:
    void showNotificationWidget();
    void hideNotificationWidget();
    QPointer<VTNotificationItem> addNotificationItem(
        const QString& data, const QString& title, const QString& message, const QString& status);
    void clearNotifications();
    void addDownloadItem(const QString& productID, const QString& itemName, const QString& downloadFile);
    void removeDownloadItem(const QString& productID);
    void updateDownloadProgress(const QString& productID, int currentProgress, int maxValue);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void emptyNotificationFile();

    QHash<QString, QPointer<VTNotificationItem>> m_notifications;
    QHash<QString, QPointer<VTDownloadItem>> m_downloads;
    // The file's notices listed since the popup last hid, so that showing it again does not list them twice.
    QSet<QByteArray> m_listedNotices;
    SlideInMotion* m_motion;
    QScrollArea* m_notificationArea;
    QWidget* m_notificationList;
    QVBoxLayout* m_notificationLayout;
    QLabel* m_notificationTips;
    QScrollArea* m_downloadArea;
    QWidget* m_downloadList;
    QVBoxLayout* m_downloadLayout;
    QLabel* m_downloadTips;
};
