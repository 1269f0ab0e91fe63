/*
 * Splits the work between a child label, which wraps and draws the text, and the button, which
 * draws its indicator and focus frame and handles the mouse. The text is stored in both, but
 * paintEvent leaves out the button's own copy, so it is not drawn twice. The label is placed where
 * the style would start the button's text.
 */
#include "widgets/vtradiobutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

VTRadioButton::VTRadioButton(QWidget* parent)
    : QRadioButton(parent)
    , m_label(new QLabel(this))
{
    setAutoExclusive(true);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::RadioButton));
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_MouseTracking);
    // Presses on the text belong to the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    // The left margin leaves room for the indicator: if the style starts the contents at 20, the
    // label starts at 22.
    layout->setContentsMargins(contents.left() + 2, 2, 2, 2);
    layout->addWidget(m_label);
    setStyleSheet(QStringLiteral("VTRadioButton { color: rgb(255, 255, 255); border: none; }"
                                 "QLabel { color: rgb(255, 255, 255); border: none; }"));
}

void VTRadioButton::setText(const QString& text)
{
    m_label->setText(text);
    QRadioButton::setText(text);
}

QSize VTRadioButton::sizeHint() const
{
    // An invalid size means no recommendation; the inherited hint would measure the text without
    // wrapping it.
    return QSize(-1, -1);
}

void VTRadioButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    // With a height of 40, an indicator of 16 and a top of 0, the new top is 0 + 20 - 8 = 12.
    indicator.moveTop(option.rect.top() + height() / 2 - indicator.height() / 2);
    QStyleOptionButton indicatorOption = option;
    indicatorOption.rect = indicator;
    style()->proxy()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &indicatorOption, &painter, this);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the base part shared by both option types, such as state and palette; the
        // rectangle is replaced next.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, this);
        style()->proxy()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

bool VTRadioButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}
