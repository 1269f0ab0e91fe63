/*
 * Reads the label's size policy, makes both directions expanding and writes it back, so the
 * policy's other settings survive; null yields false.
 */
#include "widgets/adaptivelabel.h"

#include <QLabel>
#include <QSizePolicy>

bool AdaptiveLabel::QLabelDisplaysTextAdaptively(QLabel* label)
{
    if (!label) {
        return false;
    }
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setVerticalPolicy(QSizePolicy::Expanding);
    label->setSizePolicy(policy);
    label->setWordWrap(true);
    return true;
}
