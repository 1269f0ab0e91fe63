#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace vt::test {

// A real X client of the test: a window that takes the keyboard focus and writes down every key, button and wheel
// event the X server delivers to it, in order.
class InputRecorderWindow : public QWidget
{
    Q_OBJECT

public:
    struct Event
    {
        enum Kind
        {
            KeyPress,
            KeyRelease,
            ButtonPress,
            ButtonRelease,
            Wheel
        };
        Kind kind;
        // X keysym of a key event; the Qt button of a button event.
        unsigned int code = 0;
        QPoint position;
        QPoint wheel;
        bool autoRepeat = false;
    };

    InputRecorderWindow();

    // Shows the window, gives it the focus and waits until it has it.
    bool showFocused();
    QList<Event> events;
    QString typedText;
    // "press:ffe3 release:61 ..." of the key events, for readable comparisons.
    QString keyTrace() const;
    // Events of that kind, the key repeats the X server makes of a held key left out.
    int count(Event::Kind kind) const;
    // Presses or releases of one keysym, the repeats included.
    int presses(unsigned int keysym) const;
    int releases(unsigned int keysym) const;
    void clear();
    // Sends Escape through the keyboard simulation and waits for it: then every key sent before it has arrived.
    // The marker's own events are left out of the record. False when it did not arrive.
    bool settle();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace vt::test
