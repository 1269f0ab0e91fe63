/*
 * Adds no behaviour to QLabel, only a class name of its own.
 */
#include "settings/vtgifdisplaylabel.h"

VTGifDisplayLabel::VTGifDisplayLabel(QWidget* parent)
    : QLabel(parent)
{ }
