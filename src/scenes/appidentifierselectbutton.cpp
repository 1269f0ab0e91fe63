/*
 * A button that drops down a menu of programs and reports the one picked. The owner's entries are
 * kept unchanged in one list, and a second list, rebuilt from it at each selection, holds the
 * order on display. The menu is filled from the second list each time it opens, and a pick comes
 * back as an index into it, is resolved to a value, selected and then signalled. Entries must be
 * set before a value is selected, because a selection on an empty list is ignored.
 */
#include "scenes/appidentifierselectbutton.h"

#include "appcore/languageutilities.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "profiles/utilities.h"
#include "scenes/desktopentryprogram.h"
#include "widgets/applicationicon.h"

#include <QDebug>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Used for both the button and the menu entry of "*". chooseShownItem compares these two texts, so
// they have to come from the same place.
QString defaultSceneText()
{
    return LanguageUtilities::instance()->getTranslation(QStringLiteral("DefaultScene"), QStringLiteral("默认场景"));
}

} // namespace

AppIdentifierSelectButton::AppIdentifierSelectButton(QWidget* parent)
    : QPushButton(parent)
    , m_menu(new QMenu(this))
{
    m_menu->setMinimumSize(160, height());
    m_menu->setStyleSheet(QStringLiteral("QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                                         "QMenu::item { color: white; padding: 3px; }"
                                         "QMenu::item:selected { background-color: rgb(0, 120, 255); }"
                                         "QMenu QLabel { color: rgb(150, 150, 150); }"));
    setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(61, 61, 61); "
                                 "image: url(:/images/arrow_down_icon.png); image-position: right; "
                                 "border: 1px solid rgb(122, 122, 122); padding-right: 4px; padding-left: 2px; "
                                 "text-align: left; color: white; font-size: 12px; }"
                                 "QPushButton:hover { background-color: rgb(71, 71, 71); }"));
}

AppIdentifierSelectButton::~AppIdentifierSelectButton()
{
    m_menu->clear();
    m_menu->deleteLater();
}

// Replaces both lists but leaves the current value and the button's text alone until
// setSelectedItem is called.
void AppIdentifierSelectButton::setItem(const QList<QString>& items)
{
    m_baseItems = items;
    m_shownItems = items;
}

// The entry added last becomes the one that opens the file dialog, since chooseShownItem goes by
// position.
void AppIdentifierSelectButton::addItem(const QString& item)
{
    m_baseItems.append(item);
    m_shownItems.append(item);
}

// The first entry is shown word for word and is tested before "*". For a program the button has
// room for its name only, so the full value goes into the tool tip; the other cases clear a tool
// tip left from before.
void AppIdentifierSelectButton::showValue(const QString& value)
{
    if (!m_shownItems.isEmpty() && value == m_shownItems.first()) {
        setText(value);
        setToolTip(QString());
    } else if (value == QLatin1String("*")) {
        setText(defaultSceneText());
        setToolTip(QString());
    } else {
        setText(Utilities::getApplicationFileName(value));
        setToolTip(value);
    }
}

// Starts from the base list each time, so a program picked earlier from the dialog does not pile
// up. With base [N, A, B, O], selecting B gives [N, B, A, O], selecting an outside X gives [N, X,
// A, B, O], and selecting A after that gives [N, A, B, O] without X. No signal is sent, so the
// owner can call this to show a stored value.
void AppIdentifierSelectButton::setSelectedItem(const QString& value)
{
    if (value.isEmpty() || m_baseItems.isEmpty())
        return;
    m_shownItems = m_baseItems;
    if (value != m_baseItems.first()) {
        // The first entry survives the removal because the value differs from it, so position 1 is
        // valid even for a list of one.
        m_shownItems.removeAll(value);
        m_shownItems.insert(1, value);
    }
    m_currentValue = value;
    showValue(value);
}

// Only an entry that exists on disk is shortened to an application name; other entries, such as
// labels, appear as given.
QString AppIdentifierSelectButton::entryText(const QString& entry) const
{
    if (entry == QLatin1String("*"))
        return defaultSceneText();
    if (QFileInfo::exists(entry))
        return Utilities::getApplicationFileName(entry);
    return entry;
}

void AppIdentifierSelectButton::showMenu()
{
    if (m_shownItems.isEmpty())
        return;
    m_menu->clear();
    // Sets the current choice apart from the rest: after the first entry when that one is
    // selected, otherwise after the second, where setSelectedItem has put the value.
    const int separatorAfter = m_currentValue == m_shownItems.first() ? 1 : 2;
    // Longest by number of characters; only this one text is measured in pixels for the menu's
    // width.
    QString longest;
    for (int i = 0; i < m_shownItems.size(); ++i) {
        const QString& entry = m_shownItems.at(i);
        const QIcon icon = entry == QLatin1String("*") ? QIcon(QStringLiteral(":/images/app.png"))
                                                       : QIcon(ApplicationIcon::getApplicationIcon(entry));
        const QString text = entryText(entry);
        if (text.size() > longest.size())
            longest = text;
        // The action carries the index, not the entry, so it refers to the list as it is when the
        // action is chosen.
        m_menu->addAction(icon, text, this, [this, i] { chooseShownItem(i); });
        if (i + 1 == separatorAfter)
            m_menu->addSeparator();
    }
    // Refreshes the button with the same translation the entries have just received, as
    // chooseShownItem compares the two.
    showValue(m_currentValue);
    m_menu->setMinimumWidth(qMax(width(), 64 + QFontMetrics(m_menu->font()).horizontalAdvance(longest)));
    // Blocks until the menu closes; a pick is handled in the meantime through chooseShownItem.
    m_menu->exec(mapToGlobal(QPoint(0, height())));
}

void AppIdentifierSelectButton::chooseShownItem(int index)
{
    if (index < 0 || index >= m_shownItems.size())
        return;
    // Copied, because setSelectedItem below rebuilds the list this comes from.
    const QString entry = m_shownItems.at(index);
    if (entryText(entry) == text())
        return;
    // The last position stands for the file dialog whatever its text says. A cancelled dialog or a
    // file that is no program gives an empty value, and the selection stays as it was.
    const QString value = index == m_shownItems.size() - 1 ? chooseOtherApplication() : entry;
    if (value.isEmpty())
        return;
    // Selected before the signal goes out, so that receivers calling currentValue already get the
    // new value.
    setSelectedItem(value);
    Q_EMIT sigOptionsChanged(value);
}

// A program or a desktop entry of the user's choice; a desktop entry binds the program it starts.
QString AppIdentifierSelectButton::chooseOtherApplication() const
{
    LanguageUtilities* language = LanguageUtilities::instance();
    const QString filter
        = language->getTranslation(QStringLiteral("All"), QStringLiteral("全部")) + QStringLiteral(" (*);;*.desktop");
    const QString chosen = FileDialogs::getOpenFileName(
        language->getTranslation(QStringLiteral("SelectApp"), QStringLiteral("选择应用")), Utilities::getOpenFilePath(),
        filter);
    if (chosen.isEmpty())
        return {};
    // Saved before the file is checked, so the dialog opens in the same folder again even after an
    // unsuitable choice.
    Utilities::saveOpenFilePath(QFileInfo(chosen).path());
    const QString application = DesktopEntryProgram::applicationOf(chosen);
    if (application.isEmpty()) {
        qWarning().noquote() << "No program to bind: " + chosen
                + " is neither executable nor a desktop entry that "
                  "starts an existing program";
        CustomMessageBox::showWarning(language, nullptr,
            language->getTranslation(QStringLiteral("SelectApp"), QStringLiteral("选择应用")),
            QStringLiteral("%1: %2").arg(chosen,
                language->getTranslation(QStringLiteral("NotAnApplication"),
                    QStringLiteral("neither a program nor a desktop entry of one"))));
    }
    return application;
}

// The base class is not called here or on release, so QPushButton does not emit clicked for the
// mouse. The width set here is the lower limit, which showMenu raises when the texts need more.
void AppIdentifierSelectButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_menu->minimumWidth() != width())
        m_menu->setMinimumWidth(width());
    event->accept();
}

void AppIdentifierSelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showMenu();
    event->accept();
}
