#pragma once

#include <QLabel>

// Shows the animation upload notes the device view sets.
class VTGifDisplayLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VTGifDisplayLabel(QWidget* parent = nullptr);
};
