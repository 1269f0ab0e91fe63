#pragma once

#include <QWidget>

// An empty speech bubble, its pointer at the top centre, that hides itself as soon as it loses the keyboard focus.
class VTDownloadProgressWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    void showDownloadProgressWidget();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
