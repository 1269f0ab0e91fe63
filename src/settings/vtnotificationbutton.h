#pragma once

#include <QPixmap>
#include <QPushButton>

// A bell that can carry an unread badge: white while the pointer is over it, grey otherwise. Only the bell and the
// badge are painted, never the push button's own frame or text.
class VTNotificationButton : public QPushButton
{
    Q_OBJECT

public:
    explicit VTNotificationButton(QWidget* parent = nullptr);

    void updateNotificationButtonState(bool haveNotification);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
    QPixmap m_badge;
};
