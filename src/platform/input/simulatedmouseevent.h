#pragma once

#include <QObject>

// The desktop's pointer. Buttons are numbered as the mouse action lists them: 0 left, 1 right, 2 vertical wheel,
// 3 horizontal wheel, 4 and 5 the side buttons; a wheel button clicks the wheel. A negative coordinate keeps the
// pointer where it is.
class SimulatedMouseEvent : public QObject
{
    Q_OBJECT

public:
    explicit SimulatedMouseEvent(QObject* parent = nullptr);

    void simulateMouseClick(int button, int x, int y, bool press, bool release, bool unused = false);
    void simulateMouseDoubleClick(int button, int x, int y, bool unused = false);
    void simulateMouseMove(int x, int y, bool absolute = true);
    // wheel 2 vertical (a positive amount scrolls up), 3 horizontal (a positive amount scrolls right); one step per
    // unit of the amount.
    void simulateMouseWheelMovement(int wheel, int amount);
};
