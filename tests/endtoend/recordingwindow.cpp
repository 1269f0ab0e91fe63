/*
 * Opens its own connection to the X server, maps a small window there and turns the key events
 * sent to it into a growing log and text. Events wait in the connection's queue until keys()
 * drains them; typedText() goes through keys() too, so both build on the same record. Without a
 * display, only isOpen() and destruction are valid.
 */
#include "recordingwindow.h"

#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

RecordingWindow::RecordingWindow(const QString& display)
    : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
{
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 1200, 100, 300, 200, 0,
        BlackPixel(m_display, screen), WhitePixel(m_display, screen));
    // Selected before mapping, or the MapNotify awaited below could be missed.
    XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
    // A window that never shows still records nothing, which the test's checks then report.
    const bool shown = QTest::qWaitFor(
        [this] {
            XEvent event;
            return XCheckTypedWindowEvent(m_display, m_window, MapNotify, &event) == True;
        },
        5000);
    Q_UNUSED(shown)
}

RecordingWindow::~RecordingWindow()
{
    if (!m_display)
        return;
    if (m_window)
        XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

void RecordingWindow::focus()
{
    // X refuses focus to a window that is not viewable, hence the constructor's wait.
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

QList<RecordingWindow::Key> RecordingWindow::keys()
{
    // False keeps queued events; True would discard the unread keys.
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        Key key;
        key.pressed = event.type == KeyPress;
        // Index 0 ignores shift: Ctrl+Shift+K is logged as XK_k, with both masks in modifiers.
        key.keysym = XLookupKeysym(&event.xkey, 0);
        key.modifiers = event.xkey.state;
        m_keys.append(key);
        if (key.pressed) {
            char buffer[8] = {};
            KeySym keysym = 0;
            const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            // Drops control characters: Ctrl+K yields 0x0b, below 0x20.
            if (length == 1 && buffer[0] >= 0x20)
                m_text += QLatin1Char(buffer[0]);
        }
    }
    return m_keys;
}

QString RecordingWindow::typedText()
{
    keys();
    return m_text;
}
