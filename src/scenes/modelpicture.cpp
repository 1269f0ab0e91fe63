/*
 * Paints a model's layout into an image, using one cell side as the unit for every measure. The
 * draw method adds up the width and height in cells, derives the largest cell that fits, and
 * paints the body first and the parts over it. The tiles go into the grid; a running y coordinate
 * then places the optional scene key row and touch strip below it. The helpers expect a painter
 * without a pen and leave it that way.
 */
#include "scenes/modelpicture.h"

#include "actions/actionregistry.h"

#include <QPainter>

#include <algorithm>

namespace {

// Below the grid, in cell heights: the row of scene keys, the touch strip.
constexpr qreal kSceneKeyRow = 0.7;
constexpr qreal kStripRow = 0.45;
// The body's margin around the parts and the gap between two cells, in cell sides.
constexpr qreal kMargin = 0.35;
constexpr qreal kGap = 0.14;

void drawKnob(QPainter& painter, const QRectF& cell)
{
    const qreal radius = cell.width() * 0.42;
    painter.setBrush(ModelPicture::knobColour());
    painter.drawEllipse(cell.center(), radius, radius);
    // The knob's mark, short of its centre, so the knob stays one round part.
    painter.setPen(
        QPen(ModelPicture::knobMarkColour(), std::max<qreal>(1.0, cell.width() * 0.07), Qt::SolidLine, Qt::RoundCap));
    // The y axis points down, so subtracting moves up: the mark runs from 45% to 85% of the radius
    // above the centre.
    painter.drawLine(cell.center() - QPointF(0, radius * 0.45), cell.center() - QPointF(0, radius * 0.85));
    // Without this the shapes painted after a knob would get an outline.
    painter.setPen(Qt::NoPen);
}

void drawTile(QPainter& painter, const ModelCatalogue::Tile& tile, const QRectF& cell)
{
    const qreal corner = cell.width() * 0.16;
    // The first match decides the shape, and a tile that is no knob, screen or button is drawn as
    // a key.
    if (vt::actions::isController(tile.controller, vt::actions::Controller::Knob)) {
        drawKnob(painter, cell);
    } else if (vt::actions::isController(tile.controller, vt::actions::Controller::Information)) {
        painter.setBrush(ModelPicture::screenColour());
        painter.drawRoundedRect(cell.adjusted(0, cell.height() * 0.12, 0, -cell.height() * 0.12), corner, corner);
    } else if (vt::actions::isController(tile.controller, vt::actions::Controller::Button)) {
        const qreal radius = cell.width() * 0.22;
        painter.setBrush(ModelPicture::buttonColour());
        painter.drawEllipse(cell.center(), radius, radius);
    } else {
        painter.setBrush(ModelPicture::keyColour());
        painter.drawRoundedRect(cell, corner, corner);
    }
}

} // namespace

QImage ModelPicture::draw(const ModelCatalogue::Model& model, const QSize& size)
{
    if (model.tiles.isEmpty() || size.isEmpty())
        return {};
    const bool sceneKeys = !model.sceneKeys.isEmpty();
    const bool strip = !model.touchStrip.isEmpty();
    const qreal columns = model.columns + 2 * kMargin;
    const qreal rows = model.rows + 2 * kMargin + (sceneKeys ? kSceneKeyRow : 0) + (strip ? kStripRow : 0);
    // The tighter direction sets the cell. A grid of 5 by 3 without extras in 184 x 184 measures
    // 5.7 by 3.7 cells, so the cell is min(32.3, 49.7) = 32.3, and the body, about 119 high,
    // starts about 32 from the top.
    const qreal cell = std::min(size.width() / columns, size.height() / rows);
    const QSizeF body(columns * cell, rows * cell);
    const QPointF origin((size.width() - body.width()) / 2, (size.height() - body.height()) / 2);

    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bodyColour());
    painter.drawRoundedRect(QRectF(origin, body), cell * 0.45, cell * 0.45);

    const QPointF grid = origin + QPointF(kMargin * cell, kMargin * cell);
    const qreal gap = kGap * cell;
    // Half a gap is taken off each side of a cell, which leaves a full gap between neighbours.
    const auto cellRect = [&](int column, int row) {
        return QRectF(grid.x() + column * cell + gap / 2, grid.y() + row * cell + gap / 2, cell - gap, cell - gap);
    };
    for (const ModelCatalogue::Tile& tile : model.tiles) {
        // A tile with a negative column or row has no place in the grid and is not painted.
        if (tile.column >= 0 && tile.row >= 0)
            drawTile(painter, tile, cellRect(tile.column, tile.row));
    }

    qreal below = grid.y() + model.rows * cell;
    if (sceneKeys) {
        // The previous, default and next scene keys, centred under the grid.
        const qreal radius = cell * kSceneKeyRow * 0.32;
        const qreal centreY = below + cell * kSceneKeyRow / 2;
        const qreal middle = grid.x() + model.columns * cell / 2;
        painter.setBrush(buttonColour());
        for (int i = 0; i < model.sceneKeys.size(); ++i) {
            // Centres any number of keys, three radii apart: three keys get -3, 0 and 3 radii, two
            // get -1.5 and 1.5.
            const qreal offset = (i - (model.sceneKeys.size() - 1) / 2.0) * radius * 3;
            painter.drawEllipse(QPointF(middle + offset, centreY), radius, radius);
        }
        below += cell * kSceneKeyRow;
    }
    if (strip) {
        painter.setBrush(screenColour());
        // The bar takes the middle half of its row's height and lines up with the outer edges of
        // the grid's cells.
        const QRectF bar(
            grid.x() + gap / 2, below + cell * kStripRow * 0.25, model.columns * cell - gap, cell * kStripRow * 0.5);
        painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    }
    return picture;
}
