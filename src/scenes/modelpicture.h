#pragma once

#include "editions/modelcatalogue.h"

#include <QColor>
#include <QImage>
#include <QSize>

// The picture of a keypad model that the scene panel shows, drawn from the model's layout in the catalogue: the body,
// and in their cells the keys, knobs, screens and buttons, then the scene keys and the touch strip below them where
// the model has them. So each model looks like itself, and a model added to the catalogue brings its own picture.
class ModelPicture
{
public:
    ModelPicture() = delete;

    // The model drawn as large as fits, centred in a transparent picture of that size; a model without tiles gives a
    // null picture.
    static QImage draw(const ModelCatalogue::Model& model, const QSize& size);

    // The fills of the parts, each of its own colour.
    static QColor bodyColour() { return QColor(0x3b, 0x3e, 0x46); }
    static QColor keyColour() { return QColor(0x16, 0x17, 0x1a); }
    static QColor knobColour() { return QColor(0xa4, 0xa9, 0xb1); }
    static QColor knobMarkColour() { return QColor(0x55, 0x59, 0x61); }
    static QColor screenColour() { return QColor(0x2f, 0x6f, 0xb3); }
    static QColor buttonColour() { return QColor(0x6c, 0x71, 0x7b); }
};
