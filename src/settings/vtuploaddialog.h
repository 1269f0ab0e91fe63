#pragma once

#include <QDialog>
#include <QList>
#include <QMetaObject>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
#include "platform/device/vtdevice.h"

// The small modal window that follows an upload to a keypad: a status line and a progress bar driven by the
// device's upload signals, and a Close button once the upload has ended. Closing it while its upload is unfinished
// cancels that upload, and only that one: uploads queued before the dialog was handed the device are left alone.
//
// The main window keeps one for its lifetime; the operations are virtual so that tests can watch it call them.
class VTUploadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VTUploadDialog(QWidget* parent = nullptr);

    virtual void setCurrentDevice(VTDevice* device);
    VTDevice* currentDevice() const { return m_device; }
    virtual void setSoftwareRelease(bool releasing);

    QString statusText() const;
    int progressValue() const;
    int progressMaximum() const;
    bool isCloseEnabled() const;

public Q_SLOTS:
    virtual void setMaxProgressSize(int size);
    virtual void updateUploadProgress(int value);
    void uploadFinished();
    void exceededLogoSizeLimit();
    void uploadError(const QString& message);

Q_SIGNALS:
    void sigUploadFinihed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectDevice();
    void disconnectDevice();
    void setStatus(const QString& key, const QString& fallback, const QString& suffix = QString());

    QPointer<VTDevice> m_device;
    // The first upload number this dialog follows: the device's next one when the dialog was handed it.
    quint64 m_firstUploadId = 0;
    bool m_releasing = false;
    QList<QMetaObject::Connection> m_connections;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_close = nullptr;
};
