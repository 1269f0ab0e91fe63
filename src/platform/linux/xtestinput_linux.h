#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>

#include <QString>
#include <atomic>

// X11's own name for its display connection (Display is a typedef of it).
struct _XDisplay; // NOLINT(bugprone-reserved-identifier)

// The desktop's keyboard and pointer, played through the XTest extension on the X display. One connection for the
// program, usable from any thread. Keys are named by X keysyms; a keysym the keyboard map lacks is given a spare
// key code for as long as the program runs. Every key this connection holds down is released when the program
// ends, so none stays stuck in the desktop.
class XTestInput
{
public:
    static XTestInput& instance();

    // False, with one log line per program, when there is no X display or it lacks XTest.
    bool isAvailable();

    void keyDown(unsigned int keysym);
    void keyUp(unsigned int keysym);
    // Types the text's characters one by one, with Shift where the keyboard map needs it.
    void typeText(const QString& text);
    // Releases every key held down by keyDown.
    void releaseHeldKeys();
    int heldKeyCount();
    // Key events sent to the display so far; benchmarks check with it that they timed real key presses.
    quint64 sentKeyEvents() const { return m_sentKeyEvents.load(); }

    // Pointer: positions in screen pixels; X button numbers (1 left, 2 middle, 3 right, 4-7 wheel, 8-9 side).
    void movePointer(int x, int y);
    void button(unsigned int number, bool down);

private:
    XTestInput() = default;
    ~XTestInput();

    bool openLocked();
    unsigned char keycodeOf(unsigned int keysym, bool* needsShift);
    unsigned char spareKeycodeFor(unsigned int keysym);
    void sendKey(unsigned char keycode, bool down);
    void key(unsigned int keysym, bool down);

    QMutex m_mutex;
    _XDisplay* m_display = nullptr;
    bool m_tried = false;
    std::atomic<quint64> m_sentKeyEvents {0};
    // Key codes held down by keyDown; a repeated press of a held key holds it once.
    QSet<unsigned char> m_held;
    // Spare key codes given to keysyms the map lacked.
    QHash<unsigned int, unsigned char> m_spareByKeysym;
};
