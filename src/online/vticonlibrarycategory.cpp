/*
 * A push button that carries its own row of labels for arrow, icon and text. Two flags decide the
 * arrow: m_expanded, set from outside through onChlicked, and m_hover, set by the enter and leave
 * events. Each change of a flag must be followed by updateArrowStyle, which picks the picture. A
 * click does not change m_expanded here; the button waits to be told the grid's state.
 */
#include "online/vticonlibrarycategory.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>

VTIconLibraryCategory::VTIconLibraryCategory(QWidget* parent)
    : QPushButton(parent)
    , m_arrowLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
    , m_textLabel(new QLabel(this))
{
    m_textLabel->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_arrowLabel);
    layout->addWidget(m_iconLabel);
    layout->addSpacing(5);
    layout->addWidget(m_textLabel);
    layout->addStretch();
    setStyleSheet(QStringLiteral("QLabel { color: white; }"
                                 "QPushButton { background-color: rgb(45, 45, 45); border: 1px solid rgb(34, 34, 34);"
                                 " border-top: none; }"));
    updateArrowStyle();
}

void VTIconLibraryCategory::setIcon(const QPixmap& pixmap)
{
    // Forces a square: a 48 by 24 picture is squeezed to 24 by 24. An empty pixmap stays empty and
    // leaves the label blank.
    m_iconLabel->setPixmap(pixmap.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void VTIconLibraryCategory::setCategory(const QString& text)
{
    m_textLabel->setText(text);
}

QString VTIconLibraryCategory::getCategory() const
{
    return m_textLabel->text();
}

void VTIconLibraryCategory::onChlicked(bool expanded)
{
    m_expanded = expanded;
    updateArrowStyle();
}

void VTIconLibraryCategory::updateArrowStyle()
{
    // The open state picks the arrow's direction, the hover state picks between the plain and the
    // dark picture.
    if (m_expanded) {
        m_arrowPicture = m_hover ? QStringLiteral(":/images/arrow_down_icon.png")
                                 : QStringLiteral(":/images/arrow_down_icon_dark.png");
    } else {
        m_arrowPicture = m_hover ? QStringLiteral(":/images/arrow_right_icon.png")
                                 : QStringLiteral(":/images/arrow_right_icon_dark.png");
    }
    m_arrowLabel->setPixmap(QPixmap(m_arrowPicture));
}

void VTIconLibraryCategory::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    updateArrowStyle();
    QPushButton::enterEvent(event);
}

void VTIconLibraryCategory::leaveEvent(QEvent* event)
{
    m_hover = false;
    updateArrowStyle();
    QPushButton::leaveEvent(event);
}
