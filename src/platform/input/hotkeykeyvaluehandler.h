#pragma once

#include "platform/input/keytable.h"

#include <QHash>
#include <QString>

// The key tables the hotkeys, the key capture and the device's keyboard use, over the one key table. Read only
// and safe on any thread.
class HotkeyKeyValueHandler
{
public:
    static constexpr unsigned short noKey = 0xFFFF;

    static HotkeyKeyValueHandler* instance();
    // The tables are constant and live as long as the program; kept for the callers' shutdown order.
    static void release() { }

    // The code of a modifier glyph ("⌘", "R⌘", "⌃", "R⌃", "⇧", "R⇧", "⌥", "R⌥"); noKey for any other text.
    unsigned short getValue_Show(const QString& glyph) const;
    // The display name of a code; empty for a code without a key.
    QString getKey_Show(const unsigned short& code) const;
    // The code of a key-menu name; noKey for a name the menu does not have.
    unsigned short getValue(const QString& menuName) const;
    bool isModifiers(unsigned short code) const;
    // Keys the device's own keyboard cannot send (media keys, Fn): such hotkeys go out in software.
    bool isFunctionsKey(unsigned short code) const;
    // The device keyboard's usage of a key, or its modifier bit; 0 when it has none.
    unsigned char mapToHardwareKey(unsigned short code) const;
    unsigned char mapToHardwareModifiersKey(unsigned short code) const;

    // The row of a code, of an X keysym or of a Qt key (the first of the rows sharing it); nullptr when none.
    const KeyTableRow* rowOfCode(unsigned short code) const;
    const KeyTableRow* rowOfKeysym(unsigned int keysym) const;
    const KeyTableRow* rowOfQtKey(int qtKey) const;

private:
    HotkeyKeyValueHandler();

    QHash<unsigned short, const KeyTableRow*> m_byCode;
    QHash<unsigned int, const KeyTableRow*> m_byKeysym;
    QHash<int, const KeyTableRow*> m_byQtKey;
    QHash<QString, const KeyTableRow*> m_byMenuName;
};
