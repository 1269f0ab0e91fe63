#pragma once

#include <QSpinBox>

class QLineEdit;
class QValidator;

// A spin box without context menu that can keep its number field free of any selection, and that gives access to
// the validator of its field.
class VTSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit VTSpinBox(QWidget* parent = nullptr);

    void enableDeselect(bool enable);
    void setValidator(const QValidator* validator);
    const QValidator* validator() const;

public Q_SLOTS:
    void onSelectionChanged();

private:
    QLineEdit* m_lineEdit = nullptr;
};
