#pragma once

#include <QColor>
#include <QWidget>

// The ringed, circular backdrop a knob sits on: a conical ring over the whole widget and a plain inner disc of 0.8
// of its size, on which a layout of the backdrop centres its content.
class VTKnobBackground : public QWidget
{
    Q_OBJECT
public:
    VTKnobBackground(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // The inner disc's rectangle for a backdrop of that size.
    static QRect innerDiscRect(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
