/*
 * Listens to raw keyboard and mouse input from the X server and turns it into the hook's Qt
 * signals. A thread of the listener waits for events, translates key codes through the hotkey
 * table and calls report() or reportPointer(), which drop the event or emit a signal depending on
 * two flags. The enable and disable methods change just those flags; the thread keeps running
 * either way. Signals are emitted on the listener's thread, so receivers living in another thread
 * get them queued under Qt's automatic connection.
 */
#include "platform/input/hook.h"

#include "platform/input/hotkeykeyvaluehandler.h"

#include <QDebug>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <poll.h>
#include <unistd.h>

#include <thread>

// The listener owns a display connection of its own and reads the raw events of every device on the root window, so
// keys reach the hook whichever window has the focus.
class Hook::Listener
{
public:
    explicit Listener(Hook* hook)
        : m_hook(hook)
    { }

    // The thread must have ended before the display and the pipe are closed, because it uses both.
    // It sleeps in poll() without a timeout, so a byte in the pipe is what gets it to return. If
    // open() failed early there is no thread to join, but the display may still need closing.
    ~Listener()
    {
        if (m_thread.joinable()) {
            const char byte = 0;
            if (::write(m_wake[1], &byte, 1) < 0)
                qWarning() << "Key capture: could not wake the input listener";
            m_thread.join();
        }
        if (m_display)
            XCloseDisplay(m_display);
        for (int fd : m_wake) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        int event = 0;
        int error = 0;
        // The opcode found here is what handle() later compares events with to recognise those of
        // XInput.
        if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error)) {
            qWarning() << "Key capture: the X server has no XInput extension";
            return false;
        }
        int major = 2;
        int minor = 0;
        if (XIQueryVersion(m_display, &major, &minor) != Success) {
            qWarning() << "Key capture: the X server offers no XInput 2";
            return false;
        }
        // The mask is a bit field indexed by event number, sized to reach the last event type.
        unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(mask, XI_RawKeyPress);
        XISetMask(mask, XI_RawKeyRelease);
        XISetMask(mask, XI_RawButtonPress);
        XISetMask(mask, XI_RawMotion);
        // Selecting the master devices gives one report for a key press; selecting all devices
        // would deliver it for the physical device as well.
        XIEventMask eventMask {XIAllMasterDevices, int(sizeof(mask)), mask};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &eventMask, 1);
        XFlush(m_display);
        if (::pipe(m_wake) != 0)
            return false;
        // Started last, since run() reads the display, the opcode and the pipe. From here on the
        // connection belongs to the thread until the destructor has joined it.
        m_thread = std::thread([this] { run(); });
        return true;
    }

private:
    void run()
    {
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            // Xlib may already have read events from the socket into its own queue, where poll()
            // cannot see them. The queue is therefore emptied before sleeping; otherwise they
            // would wait for the next input.
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                handle(event);
            }
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents & POLLIN)
                return;
        }
    }

    void handle(XEvent& event)
    {
        XGenericEventCookie* cookie = &event.xcookie;
        // The event data is claimed last, after both checks have passed, so the early return
        // leaves nothing to free. Data that was claimed is released at the end of the method.
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie))
            return;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        switch (cookie->evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            // Group 0 and level 0 give the plain symbol of the key in the first layout, whatever
            // modifiers are held: the A key yields "a" with Shift down too. A symbol without a row
            // in the hotkey table is dropped.
            const KeySym keysym = XkbKeycodeToKeysym(m_display, KeyCode(raw->detail), 0, 0);
            const KeyTableRow* row = HotkeyKeyValueHandler::instance()->rowOfKeysym(static_cast<unsigned int>(keysym));
            if (row)
                m_hook->report(cookie->evtype, row->code);
            break;
        }
        case XI_RawButtonPress:
            m_hook->report(cookie->evtype, static_cast<unsigned int>(raw->detail));
            break;
        // A raw motion event carries device movement, not a position, so the pointer is queried
        // for its root coordinates. The query returns false when the pointer is on another screen,
        // and nothing is reported then.
        case XI_RawMotion: {
            Window root = 0;
            Window child = 0;
            int x = 0;
            int y = 0;
            int windowX = 0;
            int windowY = 0;
            unsigned int buttons = 0;
            if (XQueryPointer(
                    m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &windowX, &windowY, &buttons))
                m_hook->reportPointer(x, y);
            break;
        }
        default:
            break;
        }
        XFreeEventData(m_display, cookie);
    }

    Hook* m_hook = nullptr;
    Display* m_display = nullptr;
    int m_opcode = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

Hook::Hook() = default;

Hook::~Hook() = default;

// The first call decides for the whole run: a failed start is remembered as null and not tried
// again, so callers have to check the result.
Hook* Hook::instance()
{
    static Hook* hook = [] {
        auto* created = new Hook;
        if (!created->start()) {
            qWarning() << "Key capture: no X display to listen to; hotkeys can only be chosen from the key menus";
            delete created;
            return static_cast<Hook*>(nullptr);
        }
        return created;
    }();
    return hook;
}

bool Hook::start()
{
    m_listener = std::make_unique<Listener>(this);
    if (!m_listener->open()) {
        m_listener.reset();
        return false;
    }
    return true;
}

// Opens report() for keys and also for mouse button presses; the mouse flag governs pointer
// positions alone.
void Hook::enableKeyboardHook()
{
    m_keyboard = true;
}

void Hook::enableMouseHook()
{
    m_mouse = true;
}

void Hook::disableMouseHook()
{
    m_mouse = false;
}

void Hook::disableHook()
{
    m_keyboard = false;
    m_mouse = false;
}

// For Ctrl+A the signals are the flags value for Ctrl, then key down and key up for A; letting go
// of Ctrl emits nothing.
void Hook::report(int type, unsigned int detail)
{
    if (!m_keyboard)
        return;
    if (type == XI_RawButtonPress) {
        Q_EMIT sendMousePressValue(detail);
        return;
    }
    const unsigned short code = static_cast<unsigned short>(detail);
    if (HotkeyKeyValueHandler::instance()->isModifiers(code)) {
        // A modifier is reported once, when it goes down; the capture flips its flag on each report.
        if (type == XI_RawKeyPress)
            Q_EMIT sendFlagsValue(int(code));
        return;
    }
    if (type == XI_RawKeyPress)
        Q_EMIT sendKeyDownValue(detail);
    else
        Q_EMIT sendKeyUpValue(detail);
}

void Hook::reportPointer(int x, int y)
{
    if (m_mouse)
        Q_EMIT sendCurrentMouseCoordinate(x, y);
}
