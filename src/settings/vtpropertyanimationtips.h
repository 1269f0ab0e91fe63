/*
 * Declares the sliding notice with its timing and text styles. The motion object moves the label,
 * m_displayTimer measures the wait between the two slides, and leave is the shared way out. The
 * style setters only write to m_first and m_second; showPropertyAnimationTips applies them, so a
 * changed font or colour appears with the next notice.
 */
#pragma once

#include "settings/notificationtextstyle.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>

class SlideInMotion;

// A short notice that slides in at the top right of its parent, stays for its display time and slides out again; a
// click on it asks for the notification popup and sends it away half a second later.
class VTPropertyAnimationTips : public QLabel
{
    Q_OBJECT

public:
    // Stands until the first showPropertyAnimationTips call stores its own time, so displayTimeMs
    // returns 1500 on a fresh object.
    static constexpr int kDefaultDisplayTimeMs = 1500;
    static constexpr int kLeaveAfterClickMs = 500;

    explicit VTPropertyAnimationTips(QWidget* parent = nullptr);

    void showPropertyAnimationTips(
        const QString& firstText, const QString& secondText, const QPixmap& icon, int displayTimeMs);
    // Slides out through leave instead of vanishing at once as QWidget::hide would.
    void hidePropertyAnimationTips();
    void updateLocation(const QSize& parentSize);

    int displayTimeMs() const { return m_displayTimeMs; }

    QString getFirstTextFamily() const { return m_first.family; }
    void setFirstTextFamily(const QString& family) { m_first.family = family; }
    int getFirstTextSize() const { return m_first.pointSize; }
    void setFirstTextSize(int pointSize) { m_first.pointSize = pointSize; }
    QColor getFirstTextColor() const { return m_first.color; }
    void setFirstTextColor(const QColor& color) { m_first.color = color; }
    QString getSecondTextFamily() const { return m_second.family; }
    void setSecondTextFamily(const QString& family) { m_second.family = family; }
    int getSecondTextSize() const { return m_second.pointSize; }
    void setSecondTextSize(int pointSize) { m_second.pointSize = pointSize; }
    QColor getSecondTextColor() const { return m_second.color; }
    void setSecondTextColor(const QColor& color) { m_second.color = color; }

Q_SIGNALS:
    void sigShowNotificationWidget();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void leave();

    SlideInMotion* m_motion;
    QTimer m_displayTimer;
    int m_displayTimeMs = kDefaultDisplayTimeMs;
    QLabel* m_icon;
    QLabel* m_firstLine;
    QLabel* m_secondLine;
    QLabel* m_statusIcon;
    NotificationTextStyle m_first;
    // The second line starts at 8 points in light grey, with the default font family read when the
    // notice is built; m_first keeps the defaults of NotificationTextStyle.
    NotificationTextStyle m_second {QFont().family(), 8, QColor(230, 230, 230)};
};
