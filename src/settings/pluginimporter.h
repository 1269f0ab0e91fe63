#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTemporaryDir;
class ZipManager;

// Installs a plugin the user hands over as a ".vtPlugin" folder or a ".vtPlugin.zip" archive into the plugins folder.
//
// Nothing reaches the plugins folder before it is complete and checked: an archive is unpacked into a staging folder
// inside the plugins folder and must hold exactly one folder, a plain ".vtPlugin" name; a folder is copied into a
// staging folder first. Only then is the same-name question asked (under the name that will be installed), and "Yes"
// replaces the old plugin folder whole. A failed unpack or copy is reported, and the plugins folder, the store cache
// and the catalogue stay as they were.
class PluginImporter : public QObject
{
    Q_OBJECT

public:
    explicit PluginImporter(const QString& pluginsFolder, QObject* parent = nullptr);
    ~PluginImporter() override;

    // A path the plugins page takes: an existing file ending ".vtPlugin.zip" or an existing folder ending ".vtPlugin"
    // (a trailing "/" allowed), case-sensitive.
    static bool qualifies(const QString& path);

    // Archives finish later (pluginInstalled or importEnded); a folder is done when this returns.
    void importPlugin(const QString& path);

Q_SIGNALS:
    // The plugin is in place and recorded in the store cache; the catalogue is to show and load it.
    void pluginInstalled(const QString& pluginName, const QString& pluginsFolder);
    // Every import ends with this, installed or not.
    void importEnded(bool installed);

private:
    void onUnpacked(const QString& destination);
    void onUnpackFailed(const QString& message);
    void install(const QString& stagedFolder, const QString& pluginName);
    void fail(const QString& reason);
    void finishStaging();

    QString m_pluginsFolder;
    std::unique_ptr<QTemporaryDir> m_staging;
    ZipManager* m_unpacker = nullptr;
};
