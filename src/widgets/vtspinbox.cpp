/*
 * Works through the spin box's built-in line edit, whose pointer is taken once at construction and
 * so must not be replaced later.
 */
#include "widgets/vtspinbox.h"

#include <QLineEdit>

VTSpinBox::VTSpinBox(QWidget* parent)
    : QSpinBox(parent)
    , m_lineEdit(lineEdit())
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

void VTSpinBox::enableDeselect(bool enable)
{
    // While connected, the slot clears a selection as soon as the field reports one; disconnecting
    // restores normal selecting.
    if (enable)
        connect(m_lineEdit, &QLineEdit::selectionChanged, this, &VTSpinBox::onSelectionChanged);
    else
        disconnect(m_lineEdit, &QLineEdit::selectionChanged, this, &VTSpinBox::onSelectionChanged);
}

void VTSpinBox::onSelectionChanged()
{
    m_lineEdit->deselect();
}

void VTSpinBox::setValidator(const QValidator* validator)
{
    m_lineEdit->setValidator(validator);
}

const QValidator* VTSpinBox::validator() const
{
    return m_lineEdit->validator();
}
