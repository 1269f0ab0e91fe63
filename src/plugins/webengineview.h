#pragma once

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWebEngineView>

class LanguageUtilities;
class QWebEngineProfile;

// The view every web page of the application runs in: hidden ones for HTML plugins, visible ones for property
// inspectors and the store and updater pages. Plugin pages and inspectors run in a web profile of their own, apart
// from the store's; only they may reach remote addresses from local files and load insecure content.
class WebEngineView : public QWebEngineView
{
public:
    enum class Content
    {
        WebPage,
        PluginPage,
    };

    WebEngineView(const QString& softwareUUID, const QString& softwareName, const QString& extraString,
        LanguageUtilities* languageUtilities, QWidget* parent = nullptr, Content content = Content::WebPage);
    ~WebEngineView() override;

    void setBackgroundColor(const QColor& color);
    // Cache and storage of this view's profile in that folder (nothing for an empty path).
    void setCachePath(const QString& path);
    QWidget* childWindow() const;

    static QWebEngineProfile* pluginProfile();
    static QString defaultBackgroundColor(const QString& softwareUUID);

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    LanguageUtilities* m_languageUtilities = nullptr;
    QString m_softwareUUID;
    QString m_softwareName;
    QString m_extraString;
    Content m_content = Content::WebPage;
    QPointer<QWidget> m_childWindow;
    QMutex m_childWindowMutex;
};
