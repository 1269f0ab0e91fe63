#pragma once

// Stand-in until the upload progress dialog is built: its operations do nothing and it never shows itself. The
// operations are virtual so that tests can watch the main window call them.

#include <QWidget>

class VTDevice;

class VTUploadDialog : public QWidget
{
    Q_OBJECT

public:
    explicit VTUploadDialog(QWidget* parent = nullptr);

    virtual void setCurrentDevice(VTDevice* device) { Q_UNUSED(device) }
    virtual void setMaxProgressSize(int size) { Q_UNUSED(size) }
    virtual void updateUploadProgress(int value) { Q_UNUSED(value) }
    virtual void setSoftwareRelease(bool releasing) { Q_UNUSED(releasing) }

    void setVisible(bool visible) override;
};
