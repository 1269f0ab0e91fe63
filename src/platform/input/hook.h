#pragma once

#include <QObject>

#include <atomic>
#include <memory>

// The desktop-wide input hook that the key capture listens to: while the keyboard hook is enabled every key press
// of the desktop is reported in the application's key numbering (keytable.h) -- modifiers through sendFlagsValue,
// other keys through sendKeyDownValue and sendKeyUpValue -- and every mouse button press through
// sendMousePressValue; while the mouse hook is enabled the pointer position is reported on every move. Reports are
// emitted from the hook's own thread. Without a desktop to listen to, instance() returns null.
class Hook : public QObject
{
    Q_OBJECT

public:
    static Hook* instance();
    ~Hook() override;

    bool isKeyboardHookEnabled() const { return m_keyboard.load(); }
    bool isMouseHookEnabled() const { return m_mouse.load(); }
    void enableKeyboardHook();
    void enableMouseHook();
    void disableMouseHook();
    // Ends every report, keyboard and mouse.
    void disableHook();

Q_SIGNALS:
    void sendKeyDownValue(unsigned int code);
    void sendKeyUpValue(unsigned int code);
    void sendFlagsValue(int code);
    void sendMousePressValue(unsigned int button);
    void sendCurrentMouseCoordinate(int x, int y);

private:
    class Listener;

    Hook();
    bool start();
    void report(int type, unsigned int detail);
    void reportPointer(int x, int y);

    std::atomic<bool> m_keyboard {false};
    std::atomic<bool> m_mouse {false};
    std::unique_ptr<Listener> m_listener;
};
