#pragma once

#include <QObject>
#include <QPropertyAnimation>
#include <QSize>

class QWidget;

// The slide of a panel in from beyond its parent's right edge and out again: two 100 ms animations of the widget's
// position at a fixed height. While it is out of sight and neither slide runs the panel parks just beyond the edge.
// Stopping a slide early counts as its end, so stopping the slide-out hides the panel.
class SlideInMotion : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSlideMs = 100;

    SlideInMotion(QWidget* panel, int y);

    // Places the panel for the parent's size and sets both slides' end points.
    void updateLocation(const QSize& parentSize);
    // Stops the slide-out, starts the slide-in, shows and raises the panel.
    void slideIn();
    // Stops the slide-in and starts the slide-out; the panel is hidden when it ends.
    void slideOut();

    bool isShown() const { return m_shown; }
    bool isIdle() const { return m_showIdle && m_hideIdle; }

Q_SIGNALS:
    // The slide-in ended (or was stopped).
    void slidIn();

private:
    QWidget* m_panel;
    int m_y;
    QPropertyAnimation m_show;
    QPropertyAnimation m_hide;
    bool m_showIdle = true;
    bool m_hideIdle = true;
    bool m_shown = false;
};
