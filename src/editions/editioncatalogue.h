#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// What each edition decides beyond its configuration file, read once from the compiled-in table
// ":/CoreConfiguration/EditionCatalogue.json". The table names every edition identifier the product knows, also those
// whose configuration is not shipped in this source tree, so a setting, a stored language index or a scene folder
// means the same in every edition.
//
// "default" holds every fact with the value an edition gets when it does not set it; "editions" holds, per edition
// identifier (compared whole and case-sensitively), the facts that edition sets. An edition's fact replaces the default
// whole: an object is not merged with the default object.
//
// Facts: "languages" (the language menu's codes, in menu order) and "fallbackLanguage" (the index used when the stored
// one is past the list); "forumLanguage" (the forum's language code for the first menu entry), "forumDistributorPage"
// (the forum button opens the distributor's page); "toolbarButtons" (forum, tutorials and store button shown or hidden;
// a button not named keeps its state); "styleSheetSuffix" (appended to a style sheet's base name);
// "actionTreeColors" (category and catalogue rows); "webViewBackground"; "scenePanelLayout" ("pictureBelow",
// "toolsAboveScenes", "toolsBelowScenes"); "scenesInCanvasRow" (the scene column sits beside the key canvas);
// "singleSceneArchiveSuffix" (the suffix of an archive of one exported scene, also the import dialogs' filter);
// "logoBanner" (the canvas shows the edition logo above the keys); "brightnessAction" (the catalogue offers the
// brightness action); "searchFailureBanner"; "minimumWindowSize"; "windowTitleSuffix"; "tcpServer" (the main window
// starts the TCP bridge); "exitWarning" (the exit question warns that the keys stop working); "defaultBrightness"
// (percent); "brightnessSetting" (the settings window offers the brightness slider); "languageChangeConfirmation" (a
// language change asks first and can be taken back); "versionMark" (put before the version the settings window
// shows); "forumHost" (the forum the settings window's tutorial page lies on); "ownTitleFont" (the resource path of a
// font the edition registers last and uses by default, or ""); "loopCaptionPointSize" (the inspector's loop caption
// size, 0 for the style's); "passwordCopyAndPaste" (the password page offers typing by copy and paste);
// "japaneseDirectionFirst" (in Japanese the knob rows read "右"/"左" before the word "Rotate"); "defaultPlugins" (the
// plugins shipped in the resources are installed); "sceneArchives" and "firstInstallationArchives" (default-scene
// archive names), "sceneFolders" and "rv50SceneFolders" (default-scene folders, "%1" standing for the language folder;
// a list, or an object of lists by language index with "*" for the other indices); "youtube" (the YouTube client's
// OAuth endpoints, API hosts, scope, OAuth client and redirect port, read by
// streaming/youtube/youtubeserviceconfiguration.h); "accountSite" (the account service's site address, read by
// online/accountsite.h); "updateSigningKey" (the PEM public key that signs the updater's installers);
// "updaterVersionMark" (put before the version the updater's up-to-date message shows); "downloadSizeLimitMiB" (the
// most an installer or a store item download may bring, in MiB) and
// "obsConnectionLabelWidth" (the width of the OBS connection window's field captions).
class EditionCatalogue
{
public:
    // The process-wide table, parsed on first use (thread-safe).
    static const EditionCatalogue& instance();

    // Builds a table of the same form; the error text is empty when the table was complete.
    explicit EditionCatalogue(const QJsonObject& table);

    QString loadError() const { return m_loadError; }

    // The edition whose language pack serves every edition without a pack of its own.
    QString generalEdition() const { return m_generalEdition; }
    // The edition identifiers the table lists, sorted.
    QStringList editionIds() const { return m_editions.keys(); }

    // The edition's value of the fact, or the default; undefined for a fact the table does not know.
    QJsonValue value(const QString& editionId, const QString& fact) const;
    QString text(const QString& editionId, const QString& fact) const { return value(editionId, fact).toString(); }
    bool flag(const QString& editionId, const QString& fact) const { return value(editionId, fact).toBool(); }
    int number(const QString& editionId, const QString& fact) const { return value(editionId, fact).toInt(); }
    QStringList list(const QString& editionId, const QString& fact) const;
    QJsonObject object(const QString& editionId, const QString& fact) const
    {
        return value(editionId, fact).toObject();
    }
    QSize size(const QString& editionId, const QString& fact) const;

    // The resource path of a style sheet in the edition's look: ":/qss/<baseName><styleSheetSuffix>.qss".
    QString styleSheet(const QString& baseName, const QString& editionId) const;
    // A default-scene folder list ("sceneFolders", "rv50SceneFolders") for the language index, "%1" replaced by the
    // language folder: "zh" for index 0, "en" for every other.
    QStringList sceneFolders(const QString& editionId, const QString& fact, int languageIndex) const;

private:
    QJsonObject m_defaults;
    QMap<QString, QJsonObject> m_editions;
    QString m_generalEdition;
    QString m_loadError;
};
