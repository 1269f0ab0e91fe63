#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

// The look of one line of a notice: font family, size in points and colour. Applying it also sets the weight, the
// left and vertically centred alignment and the text, elided at the right to the label's width when asked for, with
// the whole text as the tooltip.
struct NotificationTextStyle
{
    QString family = QFont().family();
    int pointSize = 10;
    QColor color = QColor(255, 255, 255);

    enum class Fit
    {
        Whole,
        ElideWithTooltip
    };

    void apply(QLabel* label, int weight, const QString& text, Fit fit) const;
};
