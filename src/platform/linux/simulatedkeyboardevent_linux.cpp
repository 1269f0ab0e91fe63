/*
 * Translates the program's key codes and key names into X keysyms and plays them through the
 * shared XTestInput. Whole inputs are translated first and then played as one chord, whereas
 * sendKeyDown and sendKeyUp send the two halves separately, so a key stays down until its release
 * or releaseHeldKeys.
 */
#include "platform/input/hotkeykeyvaluehandler.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/linux/xtestinput_linux.h"

namespace {

// A code without a row in the key table gives 0, which is passed on to XTestInput, not filtered
// out here.
unsigned int keysymOf(unsigned short code)
{
    const KeyTableRow* row = HotkeyKeyValueHandler::instance()->rowOfCode(code);
    return row ? row->keysym : 0;
}

// Releases in reverse, so modifiers listed first enclose the rest: Ctrl, C plays Ctrl down, C
// down, C up, Ctrl up.
void playChord(const QList<unsigned int>& keysyms)
{
    XTestInput& input = XTestInput::instance();
    for (unsigned int keysym : keysyms)
        input.keyDown(keysym);
    for (auto it = keysyms.crbegin(); it != keysyms.crend(); ++it)
        input.keyUp(*it);
}

} // namespace

SimulatedKeyboardEvent::SimulatedKeyboardEvent(QObject* parent)
    : QObject(parent)
{ }

bool SimulatedKeyboardEvent::isAvailable()
{
    return XTestInput::instance().isAvailable();
}

void SimulatedKeyboardEvent::implementSimulateKeyboardInput(QList<unsigned short>& keys, bool)
{
    QList<unsigned int> keysyms;
    for (unsigned short code : std::as_const(keys))
        keysyms.append(keysymOf(code));
    playChord(keysyms);
}

void SimulatedKeyboardEvent::implementSimulateKeyboardInput(QList<QString>& keyNames, bool)
{
    const HotkeyKeyValueHandler* keys = HotkeyKeyValueHandler::instance();
    QList<unsigned int> keysyms;
    // Names become codes first, so both overloads share the same table lookup.
    for (const QString& name : std::as_const(keyNames))
        keysyms.append(keysymOf(keys->getValue(name)));
    playChord(keysyms);
}

void SimulatedKeyboardEvent::sendKey(unsigned short code, bool)
{
    playChord({keysymOf(code)});
}

void SimulatedKeyboardEvent::sendKeyDown(unsigned short code)
{
    XTestInput::instance().keyDown(keysymOf(code));
}

void SimulatedKeyboardEvent::sendKeyUp(unsigned short code)
{
    XTestInput::instance().keyUp(keysymOf(code));
}

void SimulatedKeyboardEvent::sendString(const QString& text)
{
    XTestInput::instance().typeText(text);
}

void SimulatedKeyboardEvent::releaseHeldKeys()
{
    XTestInput::instance().releaseHeldKeys();
}
