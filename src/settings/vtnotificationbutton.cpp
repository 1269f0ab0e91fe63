/*
 * Paints a bell picture stretched to the button and the badge over it. The hover events only set a
 * flag and ask for a repaint; paintEvent then picks the picture.
 */
#include "settings/vtnotificationbutton.h"

#include "settings/notificationbellpictures.h"

#include <QPainter>

VTNotificationButton::VTNotificationButton(QWidget* parent)
    : QPushButton(parent)
{
    setStyleSheet(QStringLiteral("QPushButton { border: 1px; } "));
}

// The badge is built for the button's current size, so it has to be called again after a resize.
// Without a notification it is fully transparent, which removes an earlier dot.
void VTNotificationButton::updateNotificationButtonState(bool haveNotification)
{
    const int w = width();
    const int h = height();
    QPixmap badge(w, h);
    badge.fill(Qt::transparent);
    if (haveNotification) {
        QPainter painter(&badge);
        // From (w/4 - 5, h/4 - 5) to (w/4, h/4), both corners included: 6 x 6 pixels, no outline past them.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 120, 255));
        // For a 40 x 40 button the dot covers 5 to 10 in both directions; below 20 pixels it
        // starts outside and is cut off.
        painter.drawEllipse(QRectF(QRect(w / 4 - 5, h / 4 - 5, 6, 6)));
    }
    m_badge = badge;
    update();
}

void VTNotificationButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void VTNotificationButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void VTNotificationButton::paintEvent(QPaintEvent*)
{
    QPixmap bell;
    bell.loadFromData(QByteArray::fromBase64(
                          QByteArray(m_hovered ? NotificationBellPictures::white : NotificationBellPictures::grey)),
        "PNG");
    if (bell.size() != size())
        bell = bell.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    painter.drawPixmap(0, 0, bell);
    painter.drawPixmap(0, 0, m_badge);
}
