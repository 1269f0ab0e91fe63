/*
 * Shows icon and text through two child labels in a centred layout; the push button's own text and
 * icon are not used here. Selecting swaps the whole style sheet, whose QLabel rules reach the
 * children as well. The button does not react to its own clicks: the owner decides which tab is
 * selected and calls changeStyles.
 */
#include "catalogue/vtcontrollerbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

const char* const kSelectedStyle
    = "QPushButton { border: none; border-radius: 10px; background-color: rgb(80, 80, 80); color: rgb(150, 150, 150); "
      "border-bottom: 3px solid rgb(0,120,255);  }QPushButton:hover { border: none; border-radius: 10px; "
      "background-color: rgb(55, 55, 55); color: rgb(150, 150, 150); border-bottom: 3px solid rgb(0,120,255) }QLabel "
      "{ border: none; background-color: transparent; color: rgb(150, 150, 150); }QLabel:hover { border: none; "
      "background-color: transparent; color: rgb(150, 150, 150); }";
// The %1 is filled in by changeStyles, so this sheet has to go through arg() before it is set.
const char* const kUnselectedStyle
    = "QPushButton { border: none; border-radius: 10px; background-color: %1; color: rgb(150, 150, 150); "
      "}QPushButton:hover { border: none; border-radius: 10px; background-color: rgb(55, 55, 55); color: rgb(170, "
      "170, 170); }QLabel { border: none; background-color: transparent; color: rgb(150, 150, 150); }QLabel:hover { "
      "border: none; background-color: transparent; color: rgb(170, 170, 170); }";

} // namespace

VTControllerButton::VTControllerButton(QWidget* parent)
    : QPushButton(parent)
    , m_iconLabel(new QLabel(this))
    , m_textLabel(new QLabel(this))
{
    // A hidden label takes no room in the layout, so a tab with text alone has it centred.
    m_iconLabel->hide();
    m_textLabel->setWordWrap(true);
    m_textLabel->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel);
}

// Until the first call the button carries neither style and isOnClickStyles() answers false.
void VTControllerButton::changeStyles(bool selected)
{
    m_selected = selected;
    setStyleSheet(selected ? QString::fromLatin1(kSelectedStyle)
                           : QString::fromLatin1(kUnselectedStyle).arg(m_unselectedBackground));
}

void VTControllerButton::setDisplayText(const QString& text)
{
    m_textLabel->setText(text);
    // Set on the label and not on the button, so the tooltip belongs to the text area.
    m_textLabel->setToolTip(text);
    m_textLabel->setVisible(!text.isEmpty());
}

QString VTControllerButton::displayText() const
{
    return m_textLabel->text();
}

void VTControllerButton::setDisplayIcon(const QString& path)
{
    const QPixmap picture(path);
    m_iconLabel->setPixmap(picture);
    // The null pixmap is still set, which removes an earlier picture and makes displayIcon()
    // return null too.
    m_iconLabel->setVisible(!picture.isNull());
}

QPixmap VTControllerButton::displayIcon() const
{
    return m_iconLabel->pixmap();
}

void VTControllerButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
}
