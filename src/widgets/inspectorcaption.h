#pragma once

#include <QLabel>
#include <QString>

namespace vt::inspector {

// The caption that starts a row of a settings page: 80 × 24, right-aligned and vertically centred.
inline QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedSize(80, 24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace vt::inspector
