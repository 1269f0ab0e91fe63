#pragma once

#include <QList>
#include <QString>

struct _XDisplay;

// A plain window of the test on the X server that holds the keyboard focus and records the keys it gets, as any
// application the user types into would get them.
class RecordingWindow
{
public:
    struct Key
    {
        bool pressed = false;
        unsigned long keysym = 0;
        unsigned int modifiers = 0;
    };

    explicit RecordingWindow(const QString& display);
    ~RecordingWindow();

    bool isOpen() const { return m_window != 0; }
    // Takes the keyboard focus, as a click on the window would.
    void focus();
    // The keys received so far, read from the server's queue.
    QList<Key> keys();
    // The text of the key presses received so far (printable keys only, shift applied).
    QString typedText();

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    QList<Key> m_keys;
    QString m_text;
};
