/*
 * Applies the font, alignment, colour and text of one notice line to a label.
 */
#include "settings/notificationtextstyle.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

void NotificationTextStyle::apply(QLabel* label, int weight, const QString& text, Fit fit) const
{
    QFont font(family, pointSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, color);
    label->setPalette(palette);
    if (fit == Fit::Whole) {
        label->setText(text);
        return;
    }
    // Cut to the label's width at this moment, so the label needs its final width first; a later
    // resize does not cut again.
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(text);
}
