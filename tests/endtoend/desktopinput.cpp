#include "desktopinput.h"

#include <QTest>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The application is another process: nothing here tells when it has read an event, only that the X server has
// it. A short pause gives it its turn before the next event, so that a click is not read as a drag; what a test
// checks afterwards it waits for on the condition itself.
constexpr int ApplicationTurnMs = 30;
// A drag's drop target answers each position over the X drag protocol; the release counts only once the last
// answer came, and that exchange runs between the application and the X server where the test cannot see it.
constexpr int DropTargetAnswerMs = 200;

} // namespace

DesktopInput::DesktopInput(const QString& display)
    : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
{ }

DesktopInput::~DesktopInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void DesktopInput::flush()
{
    XSync(m_display, False);
    QTest::qWait(ApplicationTurnMs);
}

void DesktopInput::moveTo(const QPoint& point)
{
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    flush();
}

void DesktopInput::click(const QPoint& point, int button)
{
    moveTo(point);
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    flush();
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    flush();
}

void DesktopInput::doubleClick(const QPoint& point)
{
    moveTo(point);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XSync(m_display, False);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }
    flush();
}

void DesktopInput::drag(const QPoint& from, const QPoint& to)
{
    moveTo(from);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    flush();
    constexpr int Steps = 12;
    for (int i = 1; i <= Steps; ++i) {
        const QPoint step = from + (to - from) * i / Steps;
        XTestFakeMotionEvent(m_display, -1, step.x(), step.y(), CurrentTime);
        flush();
    }
    QTest::qWait(DropTargetAnswerMs);
    XTestFakeMotionEvent(m_display, -1, to.x() + 1, to.y(), CurrentTime);
    flush();
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    flush();
}

void DesktopInput::chord(const QList<unsigned long>& keysyms)
{
    QList<unsigned int> codes;
    for (unsigned long keysym : keysyms)
        codes.append(XKeysymToKeycode(m_display, keysym));
    for (unsigned int code : codes)
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    flush();
    for (auto it = codes.crbegin(); it != codes.crend(); ++it)
        XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    flush();
}

void DesktopInput::typeText(const QString& text)
{
    for (const QChar character : text) {
        const KeySym keysym = character.unicode() < 0x100 ? character.unicode() : 0x01000000 + character.unicode();
        const bool shifted = character.isUpper() || QStringLiteral("!@#$%^&*()_+{}|:\"<>?~").contains(character);
        QList<unsigned long> keys;
        if (shifted)
            keys.append(XK_Shift_L);
        keys.append(character.isUpper() ? character.toLower().unicode() : keysym);
        chord(keys);
    }
}

QImage DesktopInput::screenshot() const
{
    const Window root = DefaultRootWindow(m_display);
    XWindowAttributes attributes {};
    XGetWindowAttributes(m_display, root, &attributes);
    XImage* image = XGetImage(m_display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < attributes.width; ++x)
            line[x] = 0xff000000u | static_cast<QRgb>(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return picture;
}
