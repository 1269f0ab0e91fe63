/*
 * Keeps the caller's preview flag and leaves the rest to QLabel.
 */
#include "settings/vtscreensaverlabel.h"

VTScreensaverLabel::VTScreensaverLabel(QWidget* parent, bool showPreview)
    : QLabel(parent)
    , m_showPreview(showPreview)
{ }
