/*
 * Assembles the JSON object that tells a plugin about the application, its colors, the current
 * device and the plugin itself. The values are gathered anew on each call, so a later change of
 * language or device shows only in the next result.
 */
#include "plugins/pluginlaunchinfo.h"

#include "appcore/settingsstore.h"
#include "editions/deviceinformation.h"
#include "editions/editionlanguage.h"

#include <QFont>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSysInfo>

QString PluginLaunchInfo::getApplicationVersion()
{
    return QStringLiteral("2.10.179.426");
}

QJsonObject PluginLaunchInfo::prepareInfo(
    const QString& editionId, const QString& folderName, const QJsonObject& manifest)
{
    // A missing "Software" becomes an empty object, so the chain needs no checks and ends in an
    // undefined value.
    const QJsonValue minimumVersion
        = manifest.value(QLatin1String("Software")).toObject().value(QLatin1String("MinimumVersion"));
    // A plugin that declares a minimum version is told that one: "2.9" in the manifest gives
    // "2.9", while an absent, empty or non-string value gives the application's own.
    const QString version = minimumVersion.isString() && !minimumVersion.toString().isEmpty()
        ? minimumVersion.toString()
        : getApplicationVersion();
    const QJsonObject application {{QStringLiteral("font"), QGuiApplication::font().family()},
        {QStringLiteral("language"), EditionLanguage::getTranslatedFileName(editionId)},
        {QStringLiteral("platform"), QSysInfo::productType()},
        {QStringLiteral("platformVersion"), QSysInfo::kernelVersion()}, {QStringLiteral("version"), version}};
    const QJsonObject colors {{QStringLiteral("buttonMouseOverBackgroundColor"), QStringLiteral("#464646FF")},
        {QStringLiteral("buttonPressedBackgroundColor"), QStringLiteral("#303030FF")},
        {QStringLiteral("buttonPressedBorderColor"), QStringLiteral("#646464FF")},
        {QStringLiteral("buttonPressedTextColor"), QStringLiteral("#969696FF")},
        {QStringLiteral("highlightColor"), QStringLiteral("#0078FFFF")}};
    // The folder name without its ".vtPlugin" suffix, when it is long enough to have one.
    const QString pluginUUID = folderName.size() >= 10 ? folderName.left(folderName.size() - 9) : folderName;
    // "com.corvel.vantor.page.vtPlugin" gives "com.corvel.vantor.page". Only the length is tested,
    // so any name of ten or more characters loses its last nine.
    const QJsonObject plugin {{QStringLiteral("uuid"), pluginUUID},
        {QStringLiteral("version"), manifest.value(QLatin1String("Version")).toString()}};
    // The device list holds just the current device, and the pixel ratio is a constant.
    return QJsonObject {{QStringLiteral("application"), application}, {QStringLiteral("colors"), colors},
        {QStringLiteral("devicePixelRatio"), 1},
        {QStringLiteral("devices"), QJsonArray {DeviceInformation::getDeviceInfo(SettingsStore::getCurrentDevice())}},
        {QStringLiteral("plugin"), plugin}};
}
