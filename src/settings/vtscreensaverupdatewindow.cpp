/*
 * Adds a position box to the shared upload form and supplies the steps of this kind of upload.
 * buildRecords turns the picture into one record for the chosen position, and queue hands it to
 * the device under a lock shared by all windows of this class. setFormEnabled and resetForm run
 * the base version first and then treat the box the same way.
 */
#include "settings/vtscreensaverupdatewindow.h"

#include "platform/device/vtdevice.h"
#include "platform/image/dataformatconversion.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>

namespace {
// Screensaver uploads of every keypad are built and queued one at a time.
QMutex s_screensaverUploadMutex;
} // namespace

VTScreensaverUpdateWindow::VTScreensaverUpdateWindow(QWidget* parent)
    : VTDeviceUploadWindow(
        Texts {QStringLiteral("UpdateScreensaver"), QStringLiteral("更新屏保"),
            QStringLiteral("ScreensaverPathPlaceholderText"), QStringLiteral("请输入需要更新的屏保路径"),
            QStringLiteral("ScreensaverPathPlaceholderText"), QStringLiteral("请输入需要更新的屏保路径"),
            QStringLiteral("SelectScreensaver"), QStringLiteral("选择屏保"), QStringLiteral("UpdateScreensaver"),
            QStringLiteral("更新屏保")},
        parent)
{
    secondRow()->addWidget(rowLabel(QStringLiteral("ScreensaverLocation_"), QStringLiteral("屏保位置："), this));
    m_location = new QComboBox(this);
    m_location->setFixedHeight(30);
    m_location->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    m_location->setMaxVisibleItems(10);
    if (QWidget* popup = m_location->view()->window()) {
        popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    }
    QFile style(QStringLiteral(":/qss/QComboBox.qss"));
    if (style.open(QIODevice::ReadOnly))
        m_location->setStyleSheet(QString::fromUtf8(style.readAll()));
    secondRow()->addWidget(m_location, 1);
    // The button is expected from the base form and found by its object name; if the name differs,
    // findChild gives null, connect only warns and a click does nothing.
    connect(findChild<QPushButton*>(QStringLiteral("selectFileButton")), &QPushButton::clicked, this,
        &VTScreensaverUpdateWindow::selectScreensaver);
}

int VTScreensaverUpdateWindow::position() const
{
    return m_location->currentIndex() + 1;
}

void VTScreensaverUpdateWindow::setPosition(int position)
{
    // Values outside the range are pulled in first: 5 becomes 3 and selects index 2, 0 becomes 1
    // and selects index 0.
    m_location->setCurrentIndex(qBound(1, position, 3) - 1);
}

void VTScreensaverUpdateWindow::selectScreensaver()
{
    chooseFile(QStringLiteral("SelectScreensaver"), QStringLiteral("选择屏保"), QStringLiteral("*.jpg *.jpeg *.png"));
}

QList<ImageStruct> VTScreensaverUpdateWindow::buildRecords(const QString& path, const QString&, const QSize&)
{
    ImageStruct record {ImageStructType::Screensaver};
    // Read from the box while the record is built, so a later change of the selection does not
    // alter it. The model key and size play no part here.
    record.location = position();
    record.data = DataFormatConversion::imageToBin(path, QImage::Format_RGB16, true, 90.0, false, false);
    return {record};
}

void VTScreensaverUpdateWindow::queue(VTDevice* device, const QList<ImageStruct>& records)
{
    // Queued as one upload, so the device reports its progress and the keypad's answer to this window.
    QMutexLocker locker(&s_screensaverUploadMutex);
    // The lock is held until this returns. QMutex is not recursive, so appendSendData must not
    // lead back into queue on the same thread.
    device->appendSendData(records, true);
}

void VTScreensaverUpdateWindow::setFormEnabled(bool enabled)
{
    VTDeviceUploadWindow::setFormEnabled(enabled);
    m_location->setEnabled(enabled);
}

void VTScreensaverUpdateWindow::resetForm()
{
    VTDeviceUploadWindow::resetForm();
    m_location->setCurrentIndex(0);
}
