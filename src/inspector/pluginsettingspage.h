#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

class EditedKey;
class QWidget;
class VTActionCanvasLabel;
class WebView;

// The page that shows a plugin action's own settings page (the plugin's HTML file) in a web view, and starts it
// once loaded with what it needs to reach its plugin: the port, a one-time identifier, the plugin's and the
// action's descriptions.
class PluginSettingsPage : public QObject
{
    Q_OBJECT

public:
    // Builds the page, hidden, under the parent.
    PluginSettingsPage(EditedKey& key, QWidget* parent);
    ~PluginSettingsPage() override;

    QWidget* page() const { return m_page; }
    // The page's view; nullptr before a page is loaded, after its release, or when the web engine is missing.
    WebView* webView() const;
    // Opens a plugin's settings page (a "file:///" URL of its HTML file) and starts it once loaded.
    void load(const QString& url);
    void release();

    // The "file:///" URL of the settings page of a plugin action, or empty when the action has none that may be
    // loaded: the file must end in ".html", exist, and lie inside the plugin folder.
    static QString pluginInspectorUrl(const QString& pluginFolder, const QJsonObject& manifest, const QString& uuid);
    // The description of the edited key's action handed to its plugin settings page.
    static QJsonObject actionInformation(VTActionCanvasLabel* tile);

private:
    void start();

    EditedKey& m_key;
    QWidget* m_page = nullptr;
    // The view's widget, or the notice shown when no view could be made; deleted with the page when the panel goes
    // first, so the view is only reached through it.
    QPointer<QWidget> m_shown;
    WebView* m_webView = nullptr;
    QString m_identifier;
    QMutex m_webViewLock;
};
