/*
 * Finds a category name by trying sources in order and taking the first that yields text: the
 * fixed table, the plugin's translated file, its manifest, then the translated "Custom". The
 * action lookup only splits a path into folder and holder and hands over to the plugin lookup. The
 * table is built on first use and only read afterwards.
 */
#include "plugins/plugincategories.h"

#include "appcore/languageutilities.h"
#include "appcore/manifestfiles.h"
#include "appcore/translationfiles.h"
#include "editions/editionlanguage.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Both pointers refer to string literals, which live as long as the program, so entries can be
// copied freely.
struct FixedCategory
{
    const char* key;
    const char* fallback;
};

// Built-in plugin folders whose category name does not come from their manifest. An empty key stands for the
// edition's own category; a key without fallback is shown as it stands.
const QHash<QString, FixedCategory>& fixedCategories()
{
    // Returned by reference from one static hash, so the iterator and the end marker compared in
    // getPluginCategory belong to the same container.
    static const QHash<QString, FixedCategory> table = [] {
        QHash<QString, FixedCategory> categories;
        const auto add = [&categories](FixedCategory category, std::initializer_list<const char*> folders) {
            for (const char* folder : folders)
                categories.insert(QString::fromLatin1(folder), category);
        };
        add({"", nullptr},
            {"com.corvel.vantor.profile.backtoparent.vtPlugin", "com.corvel.vantor.profile.openchild.vtPlugin",
                "com.corvel.vantor.profile.rotate.vtPlugin", "com.corvel.vantor.page.vtPlugin",
                "com.corvel.vantor.device.brightness.vtPlugin"});
        add({"Toolbox", "工具箱"},
            {"com.corvel.vantor.system.website.vtPlugin", "com.corvel.vantor.system.hotkey.vtPlugin",
                "com.corvel.vantor.system.super.hotkey.vtPlugin", "com.corvel.vantor.system.hotkeySwitch.vtPlugin",
                "com.corvel.vantor.system.open.vtPlugin", "com.corvel.vantor.system.text.vtPlugin",
                "com.corvel.vantor.system.password.vtPlugin", "com.corvel.vantor.system.multimedia.vtPlugin",
                "com.corvel.vantor.mouse.event.vtPlugin"});
        add({"AudioPlayer", "音频播放器"}, {"com.corvel.vantor.soundboard.vtPlugin"});
        add({"Touchbar", "Touchbar"}, {"com.corvel.vantor.touchbar.vtPlugin"});
        add({"Multiaction", "操作流"}, {"com.corvel.vantor.multiactions.vtPlugin"});
        add({"OBSStudio", "OBS Studio"}, {"com.corvel.vantor.obsstudio.vtPlugin"});
        add({"vMix", nullptr}, {"com.corvel.vantor.vmix.vtPlugin"});
        add({"YouTube", nullptr}, {"com.corvel.vantor.youtube.vtPlugin"});
        add({"Network", "网络"}, {"com.corvel.vantor.network.vtPlugin"});
        add({"PlainText", "纯文本"}, {"com.corvel.vantor.plain.text.vtPlugin"});
        return categories;
    }();
    return table;
}

} // namespace

QString PluginCategories::getPluginCategory(
    const QString& folderName, const QString& holderFolder, const QString& editionCategory, const QString& editionId)
{
    // The match is exact, including case and the ".vtPlugin" suffix; a folder named differently
    // goes on to the language file and manifest.
    const auto fixed = fixedCategories().constFind(folderName);
    if (fixed != fixedCategories().constEnd()) {
        const FixedCategory& category = fixed.value();
        // Must come before the fallback test: the empty key has no fallback either, and would
        // otherwise give an empty name.
        if (!*category.key)
            return editionCategory;
        // For instance, the vMix folder yields "vMix" in every language, without a translation
        // lookup.
        if (!category.fallback)
            return QString::fromLatin1(category.key);
        // The key is plain ASCII, but fallbacks such as "网络" are UTF-8 and would be garbled if
        // read as Latin-1.
        return LanguageUtilities::instance()->getTranslation(
            QString::fromLatin1(category.key), QString::fromUtf8(category.fallback));
    }
    const QString translated = TranslationFiles::getPluginOrLocalizationTranslatedText(
        EditionLanguage::getTranslatedFilePath(editionId, holderFolder, folderName), QStringLiteral("Category"));
    if (!translated.isEmpty())
        return translated;
    // A "Category" that is missing or not a string turns into an empty string here, so it falls
    // through to "Custom".
    const QString own = ManifestFiles::getManifestJsonData(holderFolder + QLatin1Char('/') + folderName)
                            .value(QLatin1String("Category"))
                            .toString();
    if (!own.isEmpty())
        return own;
    return LanguageUtilities::instance()->getTranslation(QStringLiteral("Custom"), QStringLiteral("自定义"));
}

QString PluginCategories::getActionCategory(
    const QString& pluginFolderPath, const QString& editionCategory, const QString& editionId)
{
    const QFileInfo folder(pluginFolderPath);
    // A path ending in a slash has an empty file name and lands here too. Otherwise
    // "/plugins/a.vtPlugin" splits into the folder "a.vtPlugin" and the holder "/plugins".
    if (pluginFolderPath.isEmpty() || folder.fileName().isEmpty())
        return LanguageUtilities::instance()->getTranslation(QStringLiteral("Custom"), QStringLiteral("自定义"));
    return getPluginCategory(folder.fileName(), folder.absolutePath(), editionCategory, editionId);
}
