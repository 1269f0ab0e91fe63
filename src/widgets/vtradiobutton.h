#pragma once

#include <QRadioButton>

// The application's radio button; sibling buttons are auto-exclusive, as for every QRadioButton.
class VTRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit VTRadioButton(QWidget* parent = nullptr);
};
