#pragma once

#include "platform/device/imagestruct.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
#include "platform/device/vtdevice.h"

// What the screensaver and the animation upload windows of the display keypads share: a path row with a file
// button, a row of the window's own, a progress row, the upload button, the checks every upload passes and the
// following of the device's upload signals while the window is open. Closing the window while its upload is
// unfinished cancels that upload only.
class VTDeviceUploadWindow : public QWidget
{
    Q_OBJECT
public:
    void setCurrentDevice(VTDevice* device);
    VTDevice* getCurrentDevice() const { return m_device; }

    QString pathText() const;
    void setPathText(const QString& path);
    QString statusText() const;
    bool isStatusShown() const;
    bool isProgressShown() const;
    int progressValue() const;
    int progressMaximum() const;
    bool isFormEnabled() const;

    // The screen of the keypad's model; invalid for a model without one.
    static QSize requiredSize(const QString& modelKey);

public Q_SLOTS:
    void startUpload();
    void exceededLogoSizeLimit();
    void setMaxProgressSize(int size);
    void updateUploadProgress(int value);
    void uploadFinished();
    void uploadError(const QString& message);

protected:
    struct Texts
    {
        QString title;
        QString titleFallback;
        QString placeholder;
        QString placeholderFallback;
        QString emptyPath;
        QString emptyPathFallback;
        QString selectTip;
        QString selectTipFallback;
        QString button;
        QString buttonFallback;
    };

    VTDeviceUploadWindow(const Texts& texts, QWidget* parent);

    // The second row, filled by the subclass in its constructor.
    QHBoxLayout* secondRow() const { return m_secondRow; }
    static QLabel* rowLabel(const QString& key, const QString& fallback, QWidget* parent);
    // Lets the user choose a file into the path; caption and filter are the subclass's.
    void chooseFile(const QString& captionKey, const QString& captionFallback, const QString& patterns);
    // The records of an upload that passed the common checks; an empty list when the subclass refused it (and
    // told the user why).
    virtual QList<ImageStruct> buildRecords(const QString& path, const QString& modelKey, const QSize& size) = 0;
    // Queues the records under the subclass's own upload lock.
    virtual void queue(VTDevice* device, const QList<ImageStruct>& records) = 0;
    virtual void setFormEnabled(bool enabled);
    virtual void resetForm();
    static void showTip(const QString& text);
    static QString translation(const QString& key, const QString& fallback);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectDevice();
    void disconnectDevice();
    void showStatus(const QString& text);

    Texts m_texts;
    QPointer<VTDevice> m_device;
    quint64 m_firstUploadId = 0;
    QList<QMetaObject::Connection> m_connections;
    QLineEdit* m_path = nullptr;
    QHBoxLayout* m_secondRow = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_upload = nullptr;
};
