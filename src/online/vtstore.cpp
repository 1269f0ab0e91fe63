#include "online/vtstore.h"

VTStore::VTStore(QWidget* parent)
    : QWidget(parent)
{ }

void VTStore::setVisible(bool visible)
{
    // An empty window would only puzzle the user; the store stays closed until it is built.
    Q_UNUSED(visible)
}
