/*
 * Records what reaches a real window, so a test can compare simulated input with what was
 * delivered. The handlers append to one list in order of arrival, and the counting methods and
 * keyTrace() read from it. Input arrives asynchronously: call showFocused() first, send the keys,
 * then settle() before reading the record.
 */
#include "support/inputrecorderwindow.h"

#include "platform/input/simulatedkeyboardevent.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace vt::test {

InputRecorderWindow::InputRecorderWindow()
{
    setFocusPolicy(Qt::StrongFocus);
    resize(400, 300);
}

bool InputRecorderWindow::showFocused()
{
    show();
    if (!QTest::qWaitForWindowExposed(this))
        return false;
    // Activation is asked for after the window is exposed, since a window not yet on screen cannot
    // take the focus.
    activateWindow();
    setFocus();
    return QTest::qWaitForWindowActive(this);
}

QString InputRecorderWindow::keyTrace() const
{
    QStringList parts;
    for (const Event& event : events) {
        if (event.kind == Event::KeyPress && !event.autoRepeat)
            parts.append(QStringLiteral("press:%1").arg(event.code, 0, 16));
        else if (event.kind == Event::KeyRelease && !event.autoRepeat)
            parts.append(QStringLiteral("release:%1").arg(event.code, 0, 16));
    }
    return parts.join(QLatin1Char(' '));
}

// The conditional covers the whole "&&" expression, so an event adds 1 when its kind matches and
// it is not a repeat.
int InputRecorderWindow::count(Event::Kind kind) const
{
    int n = 0;
    for (const Event& event : events)
        n += event.kind == kind && !event.autoRepeat ? 1 : 0;
    return n;
}

int InputRecorderWindow::presses(unsigned int keysym) const
{
    int n = 0;
    for (const Event& event : events)
        n += event.kind == Event::KeyPress && event.code == keysym ? 1 : 0;
    return n;
}

int InputRecorderWindow::releases(unsigned int keysym) const
{
    int n = 0;
    for (const Event& event : events)
        n += event.kind == Event::KeyRelease && event.code == keysym ? 1 : 0;
    return n;
}

// Works because keys arrive in the order they were sent: once the Escape release is the last
// event, the earlier ones are in.
bool InputRecorderWindow::settle()
{
    constexpr unsigned int escape = 0xff1b;
    SimulatedKeyboardEvent().sendKey(53, true);
    const bool arrived = QTest::qWaitFor([this] {
        return !events.isEmpty() && events.last().kind == Event::KeyRelease && events.last().code == escape;
    });
    // Removes every Escape on record, including one the test sent itself, and does so after a
    // timeout as well.
    events.removeIf([](const Event& event) { return event.code == escape; });
    typedText.remove(QChar(0x1b));
    return arrived;
}

void InputRecorderWindow::clear()
{
    events.clear();
    typedText.clear();
}

void InputRecorderWindow::keyPressEvent(QKeyEvent* event)
{
    // The native key is the X keysym, so "a" and "A" are recorded as different codes, 61 and 41 in
    // hex.
    events.append({Event::KeyPress, event->nativeVirtualKey(), {}, {}, event->isAutoRepeat()});
    typedText += event->text();
}

void InputRecorderWindow::keyReleaseEvent(QKeyEvent* event)
{
    events.append({Event::KeyRelease, event->nativeVirtualKey(), {}, {}, event->isAutoRepeat()});
}

void InputRecorderWindow::mousePressEvent(QMouseEvent* event)
{
    events.append({Event::ButtonPress, unsigned(event->button()), event->position().toPoint(), {}, false});
}

void InputRecorderWindow::mouseReleaseEvent(QMouseEvent* event)
{
    events.append({Event::ButtonRelease, unsigned(event->button()), event->position().toPoint(), {}, false});
}

void InputRecorderWindow::wheelEvent(QWheelEvent* event)
{
    // The angle is in eighths of a degree; a usual wheel notch is 120.
    events.append({Event::Wheel, 0, event->position().toPoint(), event->angleDelta(), false});
}

} // namespace vt::test
