#pragma once

#include <QWidget>

// A round button inside a progress ring. The ring shows a fixed share (value 60 of 0 to 100); nothing changes it.
class VTDownloadButton : public QWidget
{
    Q_OBJECT

public:
    explicit VTDownloadButton(QWidget* parent = nullptr);

    // Degrees of the ring's coloured arc, clockwise from 12 o'clock.
    int arcDegrees() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const int m_minimum = 0;
    const int m_maximum = 100;
    const int m_value = 60;
    const int m_margin = 4;
};
