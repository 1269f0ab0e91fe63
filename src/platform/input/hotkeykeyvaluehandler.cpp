/*
 * Lookups over the rows of keyTable(), by code, keysym, Qt key or menu name. The constructor fills
 * one hash per kind of lookup with pointers to the rows, and nothing changes them afterwards, so
 * queries only read. Questions about a code go through rowOfCode() and turn a missing row into an
 * empty name, false or 0. Modifier glyphs are matched against a small array of their own.
 */
#include "platform/input/hotkeykeyvaluehandler.h"

namespace {

struct Glyph
{
    const char* text;
    unsigned short code;
};

// The modifier glyphs of the hotkey lists, to the codes of the left and right modifier keys.
constexpr Glyph modifierGlyphs[] = {
    {"⌘", 0x37},
    {"R⌘", 0x36},
    {"⌃", 0x3B},
    {"R⌃", 0x3E},
    {"⇧", 0x38},
    {"R⇧", 0x3C},
    {"⌥", 0x3A},
    {"R⌥", 0x3D},
};

} // namespace

HotkeyKeyValueHandler* HotkeyKeyValueHandler::instance()
{
    static HotkeyKeyValueHandler handler;
    return &handler;
}

HotkeyKeyValueHandler::HotkeyKeyValueHandler()
{
    for (const KeyTableRow& row : keyTable()) {
        // The hashes keep addresses of rows, so the list behind keyTable() must stay in place and
        // unchanged while the handler lives.
        m_byCode.insert(row.code, &row);
        // 0 means no keysym; without the test such rows would share the entry for 0. For a shared
        // keysym the first row wins, so table order matters.
        if (row.keysym != 0 && !m_byKeysym.contains(row.keysym))
            m_byKeysym.insert(row.keysym, &row);
        if (row.qtKey != 0 && !m_byQtKey.contains(row.qtKey))
            m_byQtKey.insert(row.qtKey, &row);
        // A null name would become an empty string, and getValue("") would then find a key.
        if (row.menuName)
            m_byMenuName.insert(QString::fromUtf8(row.menuName), &row);
    }
}

unsigned short HotkeyKeyValueHandler::getValue_Show(const QString& glyph) const
{
    // The whole text is compared, so "R⌘" gives 0x36 and never the 0x37 of "⌘".
    for (const Glyph& modifier : modifierGlyphs) {
        if (glyph == QString::fromUtf8(modifier.text))
            return modifier.code;
    }
    return noKey;
}

QString HotkeyKeyValueHandler::getKey_Show(const unsigned short& code) const
{
    const KeyTableRow* row = rowOfCode(code);
    return row ? QString::fromUtf8(row->displayName) : QString();
}

unsigned short HotkeyKeyValueHandler::getValue(const QString& menuName) const
{
    const KeyTableRow* row = m_byMenuName.value(menuName);
    return row ? row->code : noKey;
}

bool HotkeyKeyValueHandler::isModifiers(unsigned short code) const
{
    const KeyTableRow* row = rowOfCode(code);
    return row && row->hidModifierBit != 0;
}

bool HotkeyKeyValueHandler::isFunctionsKey(unsigned short code) const
{
    const KeyTableRow* row = rowOfCode(code);
    // A code without a row gives false here, although mapToHardwareKey() returns 0 for it too.
    return row && row->hidModifierBit == 0 && row->hidUsage == 0;
}

unsigned char HotkeyKeyValueHandler::mapToHardwareKey(unsigned short code) const
{
    const KeyTableRow* row = rowOfCode(code);
    return row ? row->hidUsage : 0;
}

unsigned char HotkeyKeyValueHandler::mapToHardwareModifiersKey(unsigned short code) const
{
    const KeyTableRow* row = rowOfCode(code);
    return row ? row->hidModifierBit : 0;
}

const KeyTableRow* HotkeyKeyValueHandler::rowOfCode(unsigned short code) const
{
    return m_byCode.value(code);
}

const KeyTableRow* HotkeyKeyValueHandler::rowOfKeysym(unsigned int keysym) const
{
    return m_byKeysym.value(keysym);
}

const KeyTableRow* HotkeyKeyValueHandler::rowOfQtKey(int qtKey) const
{
    return m_byQtKey.value(qtKey);
}
