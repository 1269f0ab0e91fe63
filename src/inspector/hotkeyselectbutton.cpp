/*
 * A button that opens a menu of key names and reports the picked one by its text. A left release
 * leads to showMenu, which rebuilds the menu through resetMenu, waits for the choice and emits
 * selectHotKey. The entry text is also the name that HotkeyPages looks up to get a key code, so
 * key names are left untranslated while headings and submenu titles are translated.
 */
#include "inspector/hotkeyselectbutton.h"

#include "widgets/inspectortext.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

using vt::inspector::translated;

namespace {

// The label sits in a disabled action, so the heading cannot be picked and never reaches
// selectHotKey. The menu owns the action, and the action owns the label.
void addHeader(QMenu* menu, const QString& text)
{
    auto* header = new QWidgetAction(menu);
    header->setDefaultWidget(new QLabel(text));
    header->setEnabled(false);
    menu->addAction(header);
}

// Only the first entry gets the icon.
QMenu* addSubmenu(QMenu* menu, const QString& title, const QSize& minimum, const QStringList& entries)
{
    QMenu* submenu = menu->addMenu(title);
    submenu->setMinimumSize(minimum);
    for (int i = 0; i < entries.size(); ++i) {
        QAction* action = submenu->addAction(entries.at(i));
        if (i == 0)
            action->setIcon(QIcon(QStringLiteral(":/images/default_icon.png")));
    }
    return submenu;
}

void addEntries(QMenu* menu, const QStringList& entries)
{
    for (const QString& entry : entries)
        menu->addAction(entry);
}

// Both ends are included: the prefix F with 1 and 20 gives F1 to F20. A last number below the
// first gives an empty list.
QStringList numbered(const QString& prefix, int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

} // namespace

HotkeySelectButton::HotkeySelectButton(QWidget* parent)
    : QPushButton(parent)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("hotkeySelectButton"));
    setIcon(QIcon(QStringLiteral(":/images/arrow_down_icon.png")));
    setToolTip(translated("SelectHotkey", "选择热键"));
    m_menu->setMinimumSize(160, height());
    m_menu->setStyleSheet(
        QStringLiteral("QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                       "QMenu::item { color: white; background-color: rgb(71, 71, 71); padding: 3px; }"
                       "QMenu::item:selected { background-color: rgb(0, 120, 255); }"
                       "QLabel { color: rgb(150, 150, 150); background-color: rgb(71, 71, 71); }"));
}

HotkeySelectButton::~HotkeySelectButton()
{
    // Only the entries are removed here; the menu is a child of the button and is deleted with it.
    m_menu->clear();
}

// Clearing first keeps entries from piling up, since this runs at each opening. It also means that
// a change of m_showFunctionKeys takes effect the next time the menu opens.
void HotkeySelectButton::resetMenu()
{
    m_menu->clear();
    addHeader(m_menu, translated("SelectHotkeyManually", "手动选择热键"));
    m_menu->addSeparator();
    QStringList lettersAndDigits = numbered(QString(), 0, 9);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        lettersAndDigits.append(QString(QLatin1Char(letter)));
    addSubmenu(m_menu, translated("LettersAndNumbers", "字母和数字"), QSize(60, 10), lettersAndDigits);
    m_menu->addSeparator();
    addEntries(m_menu, {QStringLiteral("←"), QStringLiteral("→"), QStringLiteral("↑"), QStringLiteral("↓")});
    m_menu->addSeparator();
    addEntries(m_menu,
        {QStringLiteral("Tap"), QStringLiteral("Space"), QStringLiteral("Esc"), QStringLiteral("Return"),
            QStringLiteral("Backspace"), QStringLiteral("Home"), QStringLiteral("End"), QStringLiteral("PgUp"),
            QStringLiteral("PgDown"), QStringLiteral("Help"), QStringLiteral("Del")});
    m_menu->addSeparator();
    // The prefix ends in a space, so the names read NumPad 0 to NumPad 9, in line with the ones
    // added below. Changing this spelling would change the name sent to the lookup.
    QStringList numPad = numbered(QStringLiteral("NumPad "), 0, 9);
    numPad << QStringLiteral("NumPad +") << QStringLiteral("NumPad -") << QStringLiteral("NumPad *")
           << QStringLiteral("NumPad /") << QStringLiteral("NumPad .") << QStringLiteral("NumPad Clear")
           << QStringLiteral("NumPad Enter");
    addSubmenu(m_menu, QStringLiteral("NumPad"), QSize(140, 10), numPad);
    addSubmenu(m_menu, translated("FKey", "F键"), QSize(70, 10), numbered(QStringLiteral("F"), 1, 20));
    m_menu->addSeparator();
    addSubmenu(m_menu, translated("Other", "其它"), QSize(60, 10),
        {QStringLiteral("`"), QStringLiteral("-"), QStringLiteral("="), QStringLiteral("["), QStringLiteral("]"),
            QStringLiteral("\\"), QStringLiteral(";"), QStringLiteral("'"), QStringLiteral(","), QStringLiteral("."),
            QStringLiteral("/")});
    m_menu->addSeparator();
    addHeader(m_menu, translated("ModifierKeys_HotkeysOnly", "修饰键-仅热键"));
    addEntries(m_menu,
        {QStringLiteral("Shift"), QStringLiteral("Control"), QStringLiteral("Option"), QStringLiteral("Command")});
    m_menu->addSeparator();
    addEntries(m_menu,
        {QStringLiteral("R-Shift"), QStringLiteral("R-Control"), QStringLiteral("R-Option"),
            QStringLiteral("R-Command")});
    if (m_showFunctionKeys) {
        m_menu->addSeparator();
        m_menu->addAction(QStringLiteral("Fn"));
    }
}

// exec() blocks until the menu closes and also returns picks from submenus. Dismissing the menu
// gives null, and nothing is emitted. The point passed in is the button's top right corner, so the
// menu opens beside it.
void HotkeySelectButton::showMenu()
{
    resetMenu();
    QAction* picked = m_menu->exec(mapToGlobal(QPoint(width(), 0)));
    if (picked)
        Q_EMIT selectHotKey(picked->text());
}

// The base handler runs only after the menu has closed, so selectHotKey comes before any clicked
// signal. It must still be called, because it releases the button's pressed state.
void HotkeySelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showMenu();
    QPushButton::mouseReleaseEvent(event);
}
