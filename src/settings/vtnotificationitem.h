/*
 * Bundles the widgets and text styles of one popup row, filled by updateDisplay and switched
 * between unread and read by updateNotificationItemState. The style setters write straight into
 * m_title and m_message and touch no label, so on their own they redraw nothing. The popup calls
 * updateDisplay first, then marks the row unread, and marks it read when it hides.
 */
#pragma once

#include "settings/notificationtextstyle.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>

// One row of the notification popup: an unread dot, an icon, a title line, a message line and a status icon.
class VTNotificationItem : public QLabel
{
    Q_OBJECT

public:
    explicit VTNotificationItem(QWidget* parent = nullptr);

    void updateDisplay(const QString& title, const QString& message, const QPixmap& icon);
    void updateNotificationItemState(bool unread);

    QString getTitleFamily() const { return m_title.family; }
    void setTitleFamily(const QString& family) { m_title.family = family; }
    int getTitleSize() const { return m_title.pointSize; }
    void setTitleSize(int pointSize) { m_title.pointSize = pointSize; }
    QColor getTitleColor() const { return m_title.color; }
    void setTitleColor(const QColor& color) { m_title.color = color; }
    QString getMessageFamily() const { return m_message.family; }
    void setMessageFamily(const QString& family) { m_message.family = family; }
    int getMessageSize() const { return m_message.pointSize; }
    void setMessageSize(int pointSize) { m_message.pointSize = pointSize; }
    QColor getMessageColor() const { return m_message.color; }
    void setMessageColor(const QColor& color) { m_message.color = color; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QLabel* m_isRead;
    QLabel* m_tipsIcon;
    QLabel* m_titleLabel;
    QLabel* m_messageLabel;
    QLabel* m_tipsInfoIcon;
    NotificationTextStyle m_title;
    // Read when the row is built: the application's default font family at that moment, 8 points,
    // light grey. A later change of the default font does not reach this member.
    NotificationTextStyle m_message {QFont().family(), 8, QColor(230, 230, 230)};
};
