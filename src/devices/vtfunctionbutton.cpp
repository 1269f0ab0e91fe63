/*
 * Reads the picture from its path again on every repaint and stretches it over the widget; when it
 * can't be read, only the QLabel's own painting appears.
 */
#include "devices/vtfunctionbutton.h"

#include <QPainter>
#include <QPixmap>

VTFunctionButton::VTFunctionButton(const QString& imagePath, QWidget* parent)
    : QLabel(parent)
    , m_imagePath(imagePath)
{ }

void VTFunctionButton::paintEvent(QPaintEvent* event)
{
    const QPixmap picture(m_imagePath);
    if (!picture.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(QRect(0, 0, width(), height()), picture, picture.rect());
    }
    QLabel::paintEvent(event);
}
