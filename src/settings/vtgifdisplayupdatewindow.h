#pragma once

#include "settings/vtdeviceuploadwindow.h"

// Sends one animation to a display keypad, which plays it in its animation mode.
class VTGifDisplayUpdateWindow : public VTDeviceUploadWindow
{
    Q_OBJECT
public:
    // The keypads play at most this many frames.
    static constexpr int FrameLimit = 30;

    explicit VTGifDisplayUpdateWindow(QWidget* parent = nullptr);

public Q_SLOTS:
    void selectGif();

Q_SIGNALS:
    void sigUpdateGifDisplay(int page, const QString& newGif);

protected:
    QList<ImageStruct> buildRecords(const QString& path, const QString& modelKey, const QSize& size) override;
    void queue(VTDevice* device, const QList<ImageStruct>& records) override;
};
