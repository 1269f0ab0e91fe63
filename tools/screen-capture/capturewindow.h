#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A full-screen window over a still picture of the screen, in which the user drags the area to keep. Escape
// cancels.
class CaptureWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureWindow(const QImage& screen, QWidget* parent = nullptr);

Q_SIGNALS:
    void areaChosen(const QImage& picture);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect selection() const;

    QImage m_screen;
    QPoint m_start;
    QPoint m_end;
    bool m_dragging = false;
};
