#include "appcore/splashprocess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

constexpr int kStartTimeoutMs = 3000;
constexpr int kCloseTimeoutMs = 2000;

} // namespace

SplashProcess::~SplashProcess()
{
    close();
}

QString SplashProcess::defaultProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vt-splash"));
}

bool SplashProcess::start(const QString& picturePath, const QString& program)
{
    QFile picture(picturePath);
    if (picturePath.isEmpty() || !picture.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "No splash: its picture cannot be read:" << picturePath;
        return false;
    }
    const QByteArray bytes = picture.readAll();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {});
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        qWarning().noquote() << "No splash: the splash program does not start:" << program << m_process.errorString();
        return false;
    }
    char length[4];
    qToBigEndian<quint32>(quint32(bytes.size()), length);
    m_process.write(length, sizeof length);
    m_process.write(bytes);
    // The main window is built without the event loop turning, so the picture goes out now.
    while (m_process.bytesToWrite() > 0 && m_process.waitForBytesWritten(kStartTimeoutMs)) { }
    return true;
}

void SplashProcess::close()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Ended at once rather than told to end: a splash still starting up would only see the closed channel once it
    // is ready, and keep the window waiting that long.
    m_process.closeWriteChannel();
    m_process.terminate();
    if (!m_process.waitForFinished(kCloseTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kCloseTimeoutMs);
    }
}
