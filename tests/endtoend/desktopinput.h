#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

struct _XDisplay;

// The user's hands on the test's X server: pointer moves, clicks and drags, key chords through XTest, and pictures
// of the screen.
class DesktopInput
{
public:
    explicit DesktopInput(const QString& display);
    ~DesktopInput();

    bool isOpen() const { return m_display != nullptr; }

    void moveTo(const QPoint& point);
    void click(const QPoint& point, int button = 1);
    void doubleClick(const QPoint& point);
    // Press, a few moves past the drag threshold, release: what a hand does.
    void drag(const QPoint& from, const QPoint& to);
    // Keysyms pressed in order and released in reverse order.
    void chord(const QList<unsigned long>& keysyms);
    void typeText(const QString& text);

    QImage screenshot() const;

private:
    void flush();

    _XDisplay* m_display = nullptr;
};
