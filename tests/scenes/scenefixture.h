#pragma once

#include "appcore/displayprofilecache.h"
#include "platform/profileinformation.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace vt::test {

// A scene panel over the real profile store on disk, with the panel's requests carried out the way the main window
// carries them out: a selection becomes the model's current scene, a creation makes a scene of the current device
// and hands it back, a removal is confirmed at once and deleted from the store.
class SceneHost
{
public:
    // Forgets every scene, display order and current scene of earlier tests.
    static void clearStoredScenes()
    {
        VTProfileManager::release();
        QDir(Utilities::getVantorProfilePath()).removeRecursively();
        QDir().mkpath(Utilities::getVantorProfilePath());
        QFile::remove(DisplayProfileCache::getCacheDatabasePath());
        QFile::remove(Utilities::getVantorConfigFilePath());
    }

    // What start-up does with the store: every scene folder loaded and listed under its model, oldest first.
    static void loadStoredScenes()
    {
        VTProfileManager* store = VTProfileManager::instance();
        for (const QString& name : store->getAllMainVTProfileNames()) {
            const ProfileData profile = store->loadProfile(name);
            if (!profile.isEmpty())
                store->insertManifestProfileName(ProfileInformation(
                    profile.folderName, profile.folderPath, profile.deviceUUID, profile.name, QString()));
        }
    }

    // The model's current scene as the settings file holds it.
    static QString currentScene(const QString& modelKey)
    {
        QString name;
        QString path;
        Utilities::getDeviceConfig(modelKey, name, path);
        return name;
    }

    static ProfileInformation createScene(const QString& modelKey)
    {
        const ProfileData profile = VTProfileManager::instance()->createProfile(modelKey, QString());
        return ProfileInformation(profile.folderName, profile.folderPath, modelKey, profile.name, QString());
    }

    void makePanel()
    {
        panel = std::make_unique<VTDeviceProfileManageWidget>();
        QObject::connect(panel.get(), &VTDeviceProfileManageWidget::sigSelectProfile, panel.get(),
            [](const ProfileInformation& entry) {
                QString name = entry.profileID;
                QString path = entry.folderPath;
                Utilities::saveDeviceConfig(entry.deviceUUID, name, path);
                VTProfileManager::instance()->switchProfile(entry.deviceUUID, name, path);
            });
        QObject::connect(panel.get(), &VTDeviceProfileManageWidget::sigCreateProfile, panel.get(), [this] {
            const ProfileInformation entry = createScene(Utilities::getCurrentDevice());
            Utilities::saveDeviceConfig(entry.deviceUUID, entry.profileID, entry.folderPath);
            panel->onAddProfile(entry);
        });
        QObject::connect(panel.get(), &VTDeviceProfileManageWidget::sigRemoveProfile, panel.get(),
            [this](const ProfileInformation& entry) {
                panel->onDeleteProfile(entry);
                VTProfileManager::instance()->removeManifestProfileName(entry);
                VTProfileManager::instance()->deleteProfile(entry.profileID);
            });
    }

    void rename(const ProfileInformation& entry, const QString& name)
    {
        ProfileInformation renamed = entry;
        renamed.name = name;
        panel->onRenameProfile(renamed);
        VTProfileManager::instance()->renameManifestProfileName(renamed);
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (const ProfileInformation& entry : panel->getProfileInformationList())
            names.append(entry.name);
        return names;
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (const ProfileInformation& entry : panel->getProfileInformationList())
            ids.append(entry.profileID);
        return ids;
    }

    std::unique_ptr<VTDeviceProfileManageWidget> panel;
};

} // namespace vt::test
