#pragma once

// Plugins of the benchmarks' own: a folder with a manifest in the installed plugins folder, and the tests' Node.js
// plugin installed there under a name and mode of the benchmark's choosing, started by the plugin manager.

#include "benchrounds.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vt::bench {

// The tests' plugins, whose Node.js plugin behaves as plugins made with the common SDK do.
inline QString fixturesFolder()
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tests/data/plugins");
}

inline QString nodeFixtureScript()
{
    return fixturesFolder() + QStringLiteral("/com.example.node.vtPlugin/bin/plugin.js");
}

inline QString writePlugin(const QString& folderName, const QJsonObject& manifest)
{
    const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath(folderName);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("manifest.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(manifest).toJson());
    return folder;
}

// The Node.js plugin in an installed folder of that name, its manifest the fixture's with these members added or
// replaced (its "FixtureMode", its actions); not started yet. Returns the folder.
inline QString installNodePlugin(const QString& folderName, const QJsonObject& changes)
{
    const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath(folderName);
    QDir().mkpath(folder + QStringLiteral("/bin"));
    QFile::remove(folder + QStringLiteral("/bin/plugin.js"));
    QFile::copy(nodeFixtureScript(), folder + QStringLiteral("/bin/plugin.js"));
    QFile source(fixturesFolder() + QStringLiteral("/com.example.node.vtPlugin/manifest.json"));
    QJsonObject manifest
        = source.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(source.readAll()).object() : QJsonObject();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        manifest.insert(it.key(), it.value());
    return writePlugin(folderName, manifest);
}

// The running plugin of that folder once it has registered; empty when it did not within the time.
inline PluginCode waitForRegistration(const QString& folderName, int timeoutMs = 30000)
{
    VTPluginManager* manager = VTPluginManager::instance();
    PluginCode found;
    spinUntil(
        [&] {
            for (const PluginCode& code : manager->getAllPluginCode()) {
                if (code.folderName == folderName && code.isRegistered) {
                    found = code;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

} // namespace vt::bench
