#pragma once

#include <QJsonObject>
#include <QString>

// An input's volume, the answer to GetInputVolume, read from the whole response message.
class OBSVolumeInfo
{
public:
    explicit OBSVolumeInfo(const QString& message = QString());

    double inputVolumeMul() const;
    double inputVolumeDb() const;

private:
    QJsonObject m_data;
};
