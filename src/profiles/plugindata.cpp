/*
 * Copies the known keys of a plugin manifest into plain fields, once, when the object is built. A
 * key that is missing or of another JSON type does not fail: it leaves an empty string, an empty
 * array or a default, so a caller has to check the fields it depends on.
 */
#include "profiles/plugindata.h"

PluginData::PluginData(const QJsonObject& manifest)
{
    actions = manifest.value(QLatin1String("Actions")).toArray();
    author = manifest.value(QLatin1String("Author")).toString();
    category = manifest.value(QLatin1String("Category")).toString();
    categoryIcon = manifest.value(QLatin1String("CategoryIcon")).toString();
    codePath = manifest.value(QLatin1String("CodePath")).toString();
    codePathMac = manifest.value(QLatin1String("CodePathMac")).toString();
    description = manifest.value(QLatin1String("Description")).toString();
    icon = manifest.value(QLatin1String("Icon")).toString();
    name = manifest.value(QLatin1String("Name")).toString();
    profiles = manifest.value(QLatin1String("Profiles")).toArray();
    propertyInspectorPath = manifest.value(QLatin1String("PropertyInspectorPath")).toString();
    const QJsonObject windowSize = manifest.value(QLatin1String("DefaultWindowSize")).toObject();
    // -1 stands for a side the manifest does not give: a Width of 500 alone yields QSize(500, -1),
    // which isValid() reports as false.
    defaultWindowSize = QSize(
        windowSize.value(QLatin1String("Width")).toInt(-1), windowSize.value(QLatin1String("Height")).toInt(-1));
    url = manifest.value(QLatin1String("URL")).toString();
    version = manifest.value(QLatin1String("Version")).toString();
    // Read through QVariant because manifests may give a number or a string here: 2 and "2" both
    // become "2", while toString() on the JSON number would give an empty string.
    sdkVersion = manifest.value(QLatin1String("SDKVersion")).toVariant().toString();
    // With several "mac" entries the last one wins; without one the minimum version stays empty.
    for (const QJsonValue& os : manifest.value(QLatin1String("OS")).toArray()) {
        const QJsonObject entry = os.toObject();
        if (entry.value(QLatin1String("Platform")).toString() == QLatin1String("mac"))
            osMinimumVersion = entry.value(QLatin1String("MinimumVersion")).toString();
    }
    softwareMinimumVersion
        = manifest.value(QLatin1String("Software")).toObject().value(QLatin1String("MinimumVersion")).toString();
    for (const QJsonValue& application :
        manifest.value(QLatin1String("ApplicationsToMonitor")).toObject().value(QLatin1String("mac")).toArray())
        applicationsToMonitor.append(application.toString());
    const QJsonValue privateApi = manifest.value(QLatin1String("PrivateAPI"));
    // Just the JSON value true counts: the string "true" or the number 1 leaves it false.
    privateAPI = privateApi.isBool() && privateApi.toBool();
}
