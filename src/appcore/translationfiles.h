#pragma once

#include <QString>

// Texts read from the translation files of plugins and built-in actions (one JSON object per language).
class TranslationFiles
{
public:
    TranslationFiles() = delete;

    // "<folder>/<language code>.json" when that file exists, else "<folder>/en.json", in native separators.
    static QString getTranslatedFilePath(const QString& folderPath, const QString& languageCode);
    static QString getActionTranslatedText(const QString& jsonFile, const QString& objectName, const QString& field);
    static QString getPluginOrLocalizationTranslatedText(const QString& jsonFile, const QString& key);
};
