/*
 * Reads and writes the name and path of a model's main scene in the settings file, in a group of
 * its own for each model key. Both functions turn down a model that ModelSupport does not support
 * before they open the file.
 */
#include "editions/devicemainscene.h"

#include "appcore/apppaths.h"
#include "editions/modelsupport.h"
#include "platform/files/storagefailure.h"

#include <QDebug>
#include <QSettings>

namespace {

// The slash separates group and key: model "X1" and field "vtProfileName" give
// "X1DeviceConfig/vtProfileName".
QString profileKey(const QString& modelKey, const char* field)
{
    return QStringLiteral("%1DeviceConfig/%2").arg(modelKey, QLatin1String(field));
}

} // namespace

bool DeviceMainScene::getDeviceConfig(const QString& modelKey, QString& profileName, QString& profilePath)
{
    // Cleared before the check, so a caller never keeps old values after a false result. True does
    // not mean that a scene was found, since missing keys leave both strings empty.
    profileName.clear();
    profilePath.clear();
    if (!ModelSupport::isSoftwareSupportDevice(modelKey))
        return false;
    QSettings settings(AppPaths::getVantorConfigFilePath(), QSettings::IniFormat);
    profileName = settings.value(profileKey(modelKey, "vtProfileName")).toString();
    profilePath = settings.value(profileKey(modelKey, "vtProfilePath")).toString();
    return true;
}

bool DeviceMainScene::saveDeviceConfig(const QString& modelKey, const QString& profileName, const QString& profilePath)
{
    if (!ModelSupport::isSoftwareSupportDevice(modelKey)) {
        qWarning() << "saveDeviceConfig: no settings group for the model" << modelKey;
        return false;
    }
    QSettings settings(AppPaths::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue(profileKey(modelKey, "vtProfileName"), profileName);
    settings.setValue(profileKey(modelKey, "vtProfilePath"), profilePath);
    settings.setValue(profileKey(modelKey, "vtDeviceUUID"), modelKey);
    // Writes at once. QSettings would otherwise write later, and the status checked next could not
    // show a failed write.
    settings.sync();
    if (settings.status() == QSettings::AccessError) {
        // The plain warning is logged only if report returns false; the caller gets false in both
        // cases.
        if (!StorageFailure::report(settings.fileName(), QStringLiteral("the settings")))
            qWarning() << "saveDeviceConfig: can not write" << settings.fileName();
        return false;
    }
    return true;
}
