#pragma once

#include "settings/vtdeviceuploadwindow.h"

class QComboBox;

// Sends one still picture into one of the three screensaver positions of a display keypad.
class VTScreensaverUpdateWindow : public VTDeviceUploadWindow
{
    Q_OBJECT
public:
    explicit VTScreensaverUpdateWindow(QWidget* parent = nullptr);

    // 1 to 3.
    int position() const;
    void setPosition(int position);

public Q_SLOTS:
    void selectScreensaver();

Q_SIGNALS:
    void sigUpdateScreensaver(int page, const QString& newScreensaver);

protected:
    QList<ImageStruct> buildRecords(const QString& path, const QString& modelKey, const QSize& size) override;
    void queue(VTDevice* device, const QList<ImageStruct>& records) override;
    void setFormEnabled(bool enabled) override;
    void resetForm() override;

private:
    QComboBox* m_location = nullptr;
};
