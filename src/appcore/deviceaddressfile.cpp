/*
 * Reads and writes the device address document at one fixed path, so that loading and saving agree
 * on where it lives.
 */
#include "appcore/deviceaddressfile.h"

#include "appcore/apppaths.h"
#include "platform/files/atomicfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>

QString DeviceAddressFile::filePath()
{
    return QDir(AppPaths::getVantorConfigPath()).filePath(QStringLiteral("VantorDeviceAddress.json"));
}

QJsonDocument DeviceAddressFile::read()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QJsonDocument();
    return QJsonDocument::fromJson(file.readAll());
}

bool DeviceAddressFile::save(const QJsonDocument& address)
{
    // The folder may not exist before the first save; mkpath creates missing parents and also
    // succeeds when the folder is already there.
    QDir().mkpath(AppPaths::getVantorConfigPath());
    QString error;
    if (AtomicFile::write(filePath(), address.toJson(QJsonDocument::Compact), &error))
        return true;
    qWarning().noquote() << "The device address could not be saved to" << filePath() << ":" << error;
    return false;
}
