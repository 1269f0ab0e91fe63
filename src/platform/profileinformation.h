#pragma once

#include <QMetaType>
#include <QString>

// A scene's identity in the scene lists and in application bindings. Kept header-only in the platform layer: the
// front-application monitor registers and reports these entries, and the profile store keeps them.
class ProfileInformation
{
public:
    ProfileInformation() = default;
    ProfileInformation(const QString& profileID, const QString& folderPath, const QString& deviceUUID,
        const QString& name, const QString& appIdentifier, const QString& reserved = QString())
        : profileID(profileID)
        , folderPath(folderPath)
        , deviceUUID(deviceUUID)
        , name(name)
        , appIdentifier(appIdentifier)
        , reserved(reserved)
    { }

    // Two entries name the same scene when identifier and folder path agree.
    bool isSameProfile(const ProfileInformation& other) const
    {
        return profileID == other.profileID && folderPath == other.folderPath;
    }
    // "" is no binding and "*" the device's default scene; anything else names an application to watch.
    bool hasApplicationBinding() const { return !appIdentifier.isEmpty() && appIdentifier != QLatin1String("*"); }

    bool operator==(const ProfileInformation& other) const
    {
        return profileID == other.profileID && folderPath == other.folderPath && deviceUUID == other.deviceUUID
            && name == other.name && appIdentifier == other.appIdentifier && reserved == other.reserved;
    }
    bool operator!=(const ProfileInformation& other) const { return !(*this == other); }

    QString profileID;
    QString folderPath;
    QString deviceUUID;
    QString name;
    QString appIdentifier;
    QString reserved;
};

Q_DECLARE_METATYPE(ProfileInformation)
