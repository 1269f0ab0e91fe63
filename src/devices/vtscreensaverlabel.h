#pragma once

#include <QLabel>

// The screensaver panel of the device view: shows the upload notes and keeps every mouse event from the view behind
// it. With picture changes allowed, a right click offers "ChangeImage"; the device view does not allow them.
class VTScreensaverLabel : public QLabel
{
    Q_OBJECT
public:
    VTScreensaverLabel(QWidget* parent, bool canUpdateImage);

    void setCanUpdateImage(bool canUpdateImage);
    bool canUpdateImage() const { return m_canUpdateImage; }

public Q_SLOTS:
    // Offered by the menu; the pictures are changed through the screensaver upload window instead.
    void updateImage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showMenu();

    bool m_canUpdateImage;
};
