/*
 * Checks the table that ties a key's code to its menu name, display text, hardware value, keysym
 * and Qt key. One test walks the raw rows looking for duplicates and gaps. The others go through
 * the shared HotkeyKeyValueHandler and reach the same key from several sides, so that a name,
 * glyph, keysym or Qt key must lead back to the expected code. Unknown input must give empty text,
 * zero or noKey instead of another key's values.
 */
#include "platform/input/hotkeykeyvaluehandler.h"

#include <QSet>
#include <QTest>

class TestKeyTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCodeAndMenuNameIsOneKey();
    void modifierGlyphs_data();
    void modifierGlyphs();
    void keysOfTheMenu_data();
    void keysOfTheMenu();
    void unknownCodesHaveNoKey();
};

void TestKeyTables::everyCodeAndMenuNameIsOneKey()
{
    QSet<unsigned short> codes;
    QSet<QString> menuNames;
    for (const KeyTableRow& row : keyTable()) {
        QVERIFY2(!codes.contains(row.code), qPrintable(QString::number(row.code)));
        codes.insert(row.code);
        // menuName may be null. Such a row still needs a code and a display text, but it takes no
        // part in the name check or in the final count of 108.
        if (row.menuName) {
            QVERIFY2(!menuNames.contains(QString::fromUtf8(row.menuName)), row.menuName);
            menuNames.insert(QString::fromUtf8(row.menuName));
        }
        QVERIFY2(qstrlen(row.displayName) > 0, qPrintable(QString::number(row.code)));
        // A modifier is sent by its bit, never by a key usage.
        QVERIFY(!(row.hidModifierBit != 0 && row.hidUsage != 0));
    }
    // Letters, digits, F1 to F20, the keypad, the named keys, punctuation, modifiers, Fn and the arrows.
    QCOMPARE(menuNames.size(), 26 + 10 + 20 + 18 + 11 + 10 + 8 + 1 + 4);
}

void TestKeyTables::modifierGlyphs_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<int>("code");
    // The bit of a right-hand key is the left-hand one shifted up by four: command 0x08 becomes
    // 0x80, control 0x01 becomes 0x10.
    QTest::addColumn<int>("hardwareBit");
    QTest::addColumn<unsigned int>("keysym");
    QTest::newRow("command") << QStringLiteral("⌘") << 55 << 0x08 << 0xffebu;
    QTest::newRow("right command") << QStringLiteral("R⌘") << 54 << 0x80 << 0xffecu;
    QTest::newRow("control") << QStringLiteral("⌃") << 59 << 0x01 << 0xffe3u;
    QTest::newRow("right control") << QStringLiteral("R⌃") << 62 << 0x10 << 0xffe4u;
    QTest::newRow("shift") << QStringLiteral("⇧") << 56 << 0x02 << 0xffe1u;
    QTest::newRow("right shift") << QStringLiteral("R⇧") << 60 << 0x20 << 0xffe2u;
    QTest::newRow("option") << QStringLiteral("⌥") << 58 << 0x04 << 0xffe9u;
    QTest::newRow("right option") << QStringLiteral("R⌥") << 61 << 0x40 << 0xffeau;
}

void TestKeyTables::modifierGlyphs()
{
    QFETCH(QString, glyph);
    QFETCH(int, code);
    QFETCH(int, hardwareBit);
    QFETCH(unsigned int, keysym);
    const HotkeyKeyValueHandler* keys = HotkeyKeyValueHandler::instance();
    // getValue_Show searches by the displayed glyph, while getValue, used for the menu keys below,
    // searches by menu name.
    QCOMPARE(int(keys->getValue_Show(glyph)), code);
    QVERIFY(keys->isModifiers(code));
    QVERIFY(!keys->isFunctionsKey(code));
    QCOMPARE(int(keys->mapToHardwareModifiersKey(code)), hardwareBit);
    QCOMPARE(int(keys->mapToHardwareKey(code)), 0);
    QCOMPARE(keys->rowOfCode(code)->keysym, keysym);
    // The lookup runs in both directions, so two of these modifiers sharing a keysym would fail
    // here for one of them.
    QCOMPARE(keys->rowOfKeysym(keysym)->code, code);
}

void TestKeyTables::keysOfTheMenu_data()
{
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("hardware");
    // This flag is not about the F keys: F1 and F13 expect false, while Fn, which has no hardware
    // value, expects true.
    QTest::addColumn<bool>("function");
    // A 0 here means that no Qt key is expected, and the test then skips the lookup by Qt key.
    QTest::addColumn<int>("qtKey");
    // Code 0 is a real key, so a failed name lookup has to be recognised by noKey and not by zero.
    QTest::newRow("A") << "A" << 0 << "A" << 0x04 << false << int(Qt::Key_A);
    QTest::newRow("S") << "S" << 1 << "S" << 0x16 << false << int(Qt::Key_S);
    QTest::newRow("K") << "K" << 40 << "K" << 0x0E << false << int(Qt::Key_K);
    QTest::newRow("0") << "0" << 29 << "0" << 0x27 << false << int(Qt::Key_0);
    QTest::newRow("Return") << "Return" << 36 << "Return" << 0x28 << false << int(Qt::Key_Return);
    QTest::newRow("Tab") << "Tap" << 48 << "Tab" << 0x2B << false << int(Qt::Key_Tab);
    QTest::newRow("Esc") << "Esc" << 53 << "Esc" << 0x29 << false << int(Qt::Key_Escape);
    QTest::newRow("F1") << "F1" << 122 << "F1" << 0x3A << false << int(Qt::Key_F1);
    QTest::newRow("F13") << "F13" << 105 << "F13" << 0x68 << false << int(Qt::Key_F13);
    QTest::newRow("forward delete") << "Del" << 117 << "Del" << 0x4C << false << int(Qt::Key_Delete);
    // The two enter keys stay apart on all sides: Return is code 36 with Key_Return, the keypad's
    // is 76 with Key_Enter.
    QTest::newRow("keypad enter") << "NumPad Enter" << 76 << "NumPad Enter" << 0x58 << false << int(Qt::Key_Enter);
    QTest::newRow("up") << "Up" << 126 << "↑" << 0x52 << false << int(Qt::Key_Up);
    QTest::newRow("Fn") << "Fn" << 63 << "Fn" << 0 << true << 0;
}

void TestKeyTables::keysOfTheMenu()
{
    QFETCH(QString, menuName);
    QFETCH(int, code);
    QFETCH(QString, display);
    QFETCH(int, hardware);
    QFETCH(bool, function);
    QFETCH(int, qtKey);
    const HotkeyKeyValueHandler* keys = HotkeyKeyValueHandler::instance();
    QCOMPARE(int(keys->getValue(menuName)), code);
    QCOMPARE(keys->getKey_Show(code), display);
    QCOMPARE(int(keys->mapToHardwareKey(code)), hardware);
    QCOMPARE(keys->isFunctionsKey(code), function);
    QVERIFY(!keys->isModifiers(code));
    if (qtKey != 0)
        QCOMPARE(int(keys->rowOfQtKey(qtKey)->code), code);
}

void TestKeyTables::unknownCodesHaveNoKey()
{
    const HotkeyKeyValueHandler* keys = HotkeyKeyValueHandler::instance();
    // 172 and 180 are the neighbours of the media range 173 to 179 tested below, so a range that
    // is one too wide fails here.
    for (unsigned short code : {10, 52, 66, 127, 172, 180, 0xFFFF}) {
        QVERIFY(keys->getKey_Show(code).isEmpty());
        QVERIFY(!keys->isModifiers(code) && !keys->isFunctionsKey(code));
        QCOMPARE(keys->mapToHardwareKey(code), 0);
    }
    QCOMPARE(keys->getValue(QStringLiteral("Hyper")), HotkeyKeyValueHandler::noKey);
    // A left-hand modifier is shown by its bare glyph and only the right-hand one has a prefix, so
    // an L form matches nothing.
    QCOMPARE(keys->getValue_Show(QStringLiteral("L⌘")), HotkeyKeyValueHandler::noKey);
    // Every media key goes out in software only.
    for (unsigned short code = 173; code <= 179; ++code)
        QVERIFY(keys->isFunctionsKey(code));
}

QTEST_APPLESS_MAIN(TestKeyTables)
#include "tst_keytables.moc"
