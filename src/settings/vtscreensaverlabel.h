#pragma once

#include <QLabel>

// Shows the screensaver upload notes the device view sets; the flag is the one the device view passes (false).
class VTScreensaverLabel : public QLabel
{
    Q_OBJECT
public:
    VTScreensaverLabel(QWidget* parent, bool showPreview);

    bool showsPreview() const { return m_showPreview; }

private:
    bool m_showPreview;
};
