/*
 * Turns keysyms and text into fake key, motion and button events on one X connection that is
 * opened at first use. A key request takes m_mutex, opens the display if needed, finds a key code
 * through keycodeOf, sends the event and flushes. When the keyboard map offers no usable code,
 * spareKeycodeFor writes the keysym into an empty entry and remembers it. openLocked, keycodeOf,
 * spareKeycodeFor and sendKey expect the caller to hold m_mutex, which is not recursive.
 */
#include "platform/linux/xtestinput_linux.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Q_LOGGING_CATEGORY(lcXTest, "vantor.platform.input")

// Unicode characters outside Latin-1 have keysyms of their own range.
unsigned int keysymOfCharacter(char32_t character)
{
    if (character == U'\n')
        return XK_Return;
    if (character == U'\t')
        return XK_Tab;
    // Printable Latin-1 characters are their own keysyms: U+00E9 stays 0xE9.
    if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF))
        return character;
    // The remaining characters get the Unicode flag added, so U+20AC becomes 0x010020AC.
    return 0x01000000 | character;
}

} // namespace

XTestInput& XTestInput::instance()
{
    static XTestInput input;
    return input;
}

XTestInput::~XTestInput()
{
    QMutexLocker locker(&m_mutex);
    if (!m_display)
        return;
    // Sent directly rather than through releaseHeldKeys, which would lock m_mutex a second time
    // and hang. XCloseDisplay sends out what is still buffered.
    for (unsigned char keycode : std::as_const(m_held))
        XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    m_held.clear();
    // The spare key codes go back to having no symbol.
    for (unsigned char keycode : std::as_const(m_spareByKeysym)) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display, keycode, 1, &none, 1);
    }
    XCloseDisplay(m_display);
    m_display = nullptr;
}

bool XTestInput::openLocked()
{
    if (m_display)
        return true;
    if (m_tried)
        return false;
    // Set before the attempt, so a failure is final: later calls return false at once and the
    // warning is logged a single time.
    m_tried = true;
    m_display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!m_display || !XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
        qCWarning(lcXTest) << "No X display with the XTest extension: keyboard and mouse simulation is unavailable";
        return false;
    }
    // Keys held at quit are released even when the static objects are not destroyed in an orderly way.
    if (QCoreApplication::instance()) {
        // Reached once, since later calls return early on the open display. The handler takes
        // m_mutex itself, which works because it runs at quit and not inside this call.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
            [] { XTestInput::instance().releaseHeldKeys(); });
    }
    return true;
}

bool XTestInput::isAvailable()
{
    QMutexLocker locker(&m_mutex);
    return openLocked();
}

unsigned char XTestInput::spareKeycodeFor(unsigned int keysym)
{
    // A keysym keeps the spare code it was first given, so its key up reaches the same key as its
    // key down.
    if (const auto found = m_spareByKeysym.constFind(keysym); found != m_spareByKeysym.cend())
        return found.value();
    int minimum = 0, maximum = 0, perKeycode = 0;
    XDisplayKeycodes(m_display, &minimum, &maximum);
    KeySym* map = XGetKeyboardMapping(m_display, minimum, maximum - minimum + 1, &perKeycode);
    unsigned char spare = 0;
    // The highest key codes are the least likely to be on a real keyboard.
    for (int keycode = maximum; keycode >= minimum && spare == 0; --keycode) {
        bool empty = true;
        // The map holds perKeycode symbols for each code, starting at minimum. With minimum 8 and
        // perKeycode 7, code 10 owns entries 14 to 20, and all of them must be NoSymbol.
        for (int i = 0; i < perKeycode; ++i)
            empty = empty && map[(keycode - minimum) * perKeycode + i] == NoSymbol;
        bool taken = false;
        // A code already handed out is passed over even if the map reads as empty there.
        for (unsigned char used : std::as_const(m_spareByKeysym))
            taken = taken || used == keycode;
        if (empty && !taken)
            spare = static_cast<unsigned char>(keycode);
    }
    XFree(map);
    if (spare == 0) {
        qCWarning(lcXTest) << "No free key code for the keysym" << Qt::hex << keysym;
        return 0;
    }
    // The keysym fills both the plain and the shifted position, so the key gives the same symbol
    // whatever the state of Shift.
    KeySym symbols[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, spare, 2, symbols, 1);
    // Waits until the server has processed the new mapping, so that it is in place before the
    // first key event using it.
    XSync(m_display, False);
    m_spareByKeysym.insert(keysym, spare);
    return spare;
}

unsigned char XTestInput::keycodeOf(unsigned int keysym, bool* needsShift)
{
    *needsShift = false;
    // The lookup may find the keysym at any position of a key, but only the plain and shifted
    // positions of the first group can be played here. For "A" the plain symbol is "a" and the
    // shifted one matches, so needsShift is set; a symbol found only at another position goes to a
    // spare code.
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode != 0) {
        if (XkbKeycodeToKeysym(m_display, keycode, 0, 0) == keysym)
            return keycode;
        if (XkbKeycodeToKeysym(m_display, keycode, 0, 1) == keysym) {
            *needsShift = true;
            return keycode;
        }
    }
    return spareKeycodeFor(keysym);
}

void XTestInput::sendKey(unsigned char keycode, bool down)
{
    XTestFakeKeyEvent(m_display, keycode, down ? True : False, CurrentTime);
    ++m_sentKeyEvents;
}

void XTestInput::keyDown(unsigned int keysym)
{
    key(keysym, true);
}

void XTestInput::keyUp(unsigned int keysym)
{
    key(keysym, false);
}

void XTestInput::key(unsigned int keysym, bool down)
{
    QMutexLocker locker(&m_mutex);
    if (keysym == 0 || !openLocked())
        return;
    bool needsShift = false;
    // Returns 0 when the map has no free entry left; nothing is sent or recorded then.
    const unsigned char keycode = keycodeOf(keysym, &needsShift);
    if (keycode == 0)
        return;
    sendKey(keycode, down);
    if (down)
        m_held.insert(keycode);
    else
        m_held.remove(keycode);
    // Xlib buffers requests, so without a flush the event could wait until a later call.
    XFlush(m_display);
}

void XTestInput::typeText(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    if (text.isEmpty() || !openLocked())
        return;
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is typed as one key.
    for (char32_t character : text.toUcs4()) {
        bool needsShift = false;
        const unsigned char keycode = keycodeOf(keysymOfCharacter(character), &needsShift);
        // A character without a key code is left out and the rest of the text is still typed.
        if (keycode == 0)
            continue;
        if (needsShift)
            sendKey(shift, true);
        // Press and release go out together, so typed keys are not entered in m_held.
        sendKey(keycode, true);
        sendKey(keycode, false);
        if (needsShift)
            sendKey(shift, false);
    }
    XFlush(m_display);
}

void XTestInput::releaseHeldKeys()
{
    QMutexLocker locker(&m_mutex);
    // Does not open the display: without a connection no key can be held.
    if (!m_display)
        return;
    for (unsigned char keycode : std::as_const(m_held))
        sendKey(keycode, false);
    m_held.clear();
    XFlush(m_display);
}

int XTestInput::heldKeyCount()
{
    QMutexLocker locker(&m_mutex);
    return m_held.size();
}

void XTestInput::movePointer(int x, int y)
{
    QMutexLocker locker(&m_mutex);
    if (!openLocked())
        return;
    // Screen -1 means the screen the pointer is on.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
}

void XTestInput::button(unsigned int number, bool down)
{
    QMutexLocker locker(&m_mutex);
    if (!openLocked())
        return;
    // Buttons are not recorded in m_held, so releaseHeldKeys does not let them go; the caller
    // sends the matching release.
    XTestFakeButtonEvent(m_display, number, down ? True : False, CurrentTime);
    XFlush(m_display);
}
