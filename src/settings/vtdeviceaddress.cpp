#include "settings/vtdeviceaddress.h"

#include "appcore/utilities.h"

#include <QDir>
#include <QFile>

QJsonDocument VTDeviceAddress::getDeviceAddress()
{
    QFile file(QDir(Utilities::getVantorConfigPath()).filePath(QStringLiteral("VantorDeviceAddress.json")));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonDocument();
    return QJsonDocument::fromJson(file.readAll());
}
