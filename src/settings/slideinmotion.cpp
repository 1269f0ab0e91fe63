/*
 * Runs two position animations as opposites: each slide first stops the other, and the Stopped
 * handlers do the bookkeeping, so a slide cut short leaves the same state as one that ran out.
 * updateLocation must run before the first slide, because it alone sets the end points.
 */
#include "settings/slideinmotion.h"

#include <QWidget>

SlideInMotion::SlideInMotion(QWidget* panel, int y)
    : QObject(panel)
    , m_panel(panel)
    , m_y(y)
    , m_show(panel, "pos")
    , m_hide(panel, "pos")
{
    m_show.setDuration(kSlideMs);
    m_hide.setDuration(kSlideMs);
    connect(&m_show, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        if (state == QAbstractAnimation::Running) {
            m_showIdle = false;
        } else if (state == QAbstractAnimation::Stopped) {
            m_showIdle = true;
            Q_EMIT slidIn();
        }
    });
    connect(&m_hide, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        if (state == QAbstractAnimation::Running) {
            m_hideIdle = false;
        } else if (state == QAbstractAnimation::Stopped) {
            m_hideIdle = true;
            m_shown = false;
            m_panel->hide();
        }
    });
}

void SlideInMotion::updateLocation(const QSize& parentSize)
{
    const int width = m_panel->width();
    // With a parent 800 wide and a panel 300 wide, x is 800 when parked, else 490.
    const int x = !m_shown && isIdle() ? parentSize.width() : parentSize.width() - width - 10;
    m_panel->move(x, m_y);
    const int parentWidth = m_panel->parentWidget() ? m_panel->parentWidget()->width() : parentSize.width();
    const QPoint outside(parentWidth, m_y);
    const QPoint inside(parentWidth - width - 10, m_y);
    m_show.setStartValue(outside);
    m_show.setEndValue(inside);
    m_hide.setStartValue(inside);
    m_hide.setEndValue(outside);
}

void SlideInMotion::slideIn()
{
    // Must come first: stopping a running slide-out clears m_shown and hides the panel at once,
    // which the lines below then undo.
    m_hide.stop();
    m_show.start();
    m_shown = true;
    m_panel->show();
    m_panel->raise();
}

void SlideInMotion::slideOut()
{
    m_show.stop();
    m_hide.start();
}
