#pragma once

#include <QString>

// The category names the action catalogue files plugins and their actions under.
class PluginCategories
{
public:
    PluginCategories() = delete;

    // The display name of a plugin's category: the built-in plugin folders have fixed names (the edition's own
    // category for the scene, page and brightness folders); any other plugin its language file's "Category", else
    // its manifest's, else the translation of "Custom".
    static QString getPluginCategory(const QString& folderName, const QString& holderFolder,
        const QString& editionCategory, const QString& editionId);
    // The category of an action by the folder of its plugin ("<holder>/<folder name>"), as getPluginCategory names
    // it; the translation of "Custom" for an action whose plugin folder is unknown.
    static QString getActionCategory(
        const QString& pluginFolderPath, const QString& editionCategory, const QString& editionId);
};
