#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One loaded profile (main scene, page, folder child or button profile) as the store caches it.
class ProfileData
{
public:
    bool isEmpty() const { return folderName.isEmpty() || folderPath.isEmpty(); }
    QJsonObject manifestObject() const { return manifestDocument.object(); }

    QString folderName;
    QString folderPath;
    QString manifestPath;
    QJsonDocument manifestDocument;
    QString deviceModel;
    QString deviceUUID;
    QString serialNumber;
    QString name;
    QString version;
    QString themeBackground;
    QString themeBackgroundCover;
    int themeBackgroundRotateAngle = 0;
};

Q_DECLARE_METATYPE(ProfileData)
