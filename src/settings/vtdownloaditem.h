#pragma once

#include <QLabel>
#include <QString>

class QProgressBar;
class QPushButton;

// One row of a running download: its name, its progress and a button that asks to cancel it.
class VTDownloadItem : public QLabel
{
    Q_OBJECT

public:
    VTDownloadItem(const QString& productID, const QString& downloadFile, QWidget* parent = nullptr);

    QString getProductID() const { return m_productID; }
    QString getDwonloadFile() const { return m_downloadFile; }

    void setDownloadItemName(const QString& name);
    void setDownloadSize(int size);
    void setCurrentDownloadProgress(int progress);

    QProgressBar* progressBar() const { return m_progress; }

Q_SIGNALS:
    void sigCancelDownload(const QString& productID, const QString& downloadFile);

private:
    const QString m_productID;
    const QString m_downloadFile;
    QLabel* m_name;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
};
