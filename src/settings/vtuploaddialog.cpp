#include "settings/vtuploaddialog.h"

VTUploadDialog::VTUploadDialog(QWidget* parent)
    : QWidget(parent)
{ }

void VTUploadDialog::setVisible(bool visible)
{
    Q_UNUSED(visible)
}
