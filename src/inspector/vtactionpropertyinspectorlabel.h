#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QProcess;
class QPushButton;
class QTemporaryDir;
class VTActionCanvasLabel;

// The key image well at the top of the property inspector: shows the picture of the key being edited, takes a
// selected look when clicked, and gives the key a new picture from a file, the icon library, a screen capture or a
// web site's icon. Every new picture is written into the "Images" folder of the key's page profile.
class VTActionPropertyInspectorLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VTActionPropertyInspectorLabel(QWidget* parent = nullptr);
    ~VTActionPropertyInspectorLabel() override;

    // The window that is minimised while a screen capture runs; not owned.
    void setVantorWidget(QWidget* widget) { m_vantorWidget = widget; }
    // Shows the tile's picture and follows it; null detaches the well and ends a pending icon search.
    void setActionCanvasLabel(VTActionCanvasLabel* tile);
    VTActionCanvasLabel* getActionCanvasLabel() const { return m_tile; }
    void setClickable(bool clickable) { m_clickable = clickable; }
    bool isClickable() const { return m_clickable; }
    void changeToReleaseStyles();
    bool isOnClickStyles() const { return m_selectedStyle; }

    // How long one request of the website icon search may take.
    static constexpr int kIconRequestTimeoutMs = 10000;
    // The capture helper program, looked up in the application folder.
    static QString screenCaptureProgram();
    // Tests start another program, or the helper with arguments that answer without asking the user; an empty
    // program restores the helper of the application folder.
    static void setScreenCaptureCommand(const QString& program, const QStringList& extraArguments = {});

Q_SIGNALS:
    void sigShowVantorIconLibrary();
    void sigScreenshotCompleted();
    void sigHotkeySwitchRadio(int index);
    // The website icon search has ended: with a new key picture, or without one (the picture is left as it was).
    void sigWebIconSearchFinished(bool found);

public Q_SLOTS:
    void onUpdatePropertyInspectorPixmap(VTActionCanvasLabel* tile, const QPixmap& pixmap);
    void onHotkeySwitchRadio(VTActionCanvasLabel* tile, int index);
    void showMenu();
    void selectIconFromFile();
    void showVantorIconLibrary();
    void startScreenCapture();
    void resetToDefaultIcon();
    void tryToGetWebUrlIconUseLink(const QString& url, const QString& schemeMarker = QString());
    void tryToGetWebUrlIcon(const QString& url, const QString& schemeMarker = QString(), bool appendFavicon = true);
    void loadCustomImage(const QString& path, bool fit = false);
    // Each returns true when the key now shows the new picture.
    bool loadMotionGraph(const QString& path);
    bool loadPixmap(const QImage& image, const QString& format = QStringLiteral("png"), bool fit = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class RequestKind
    {
        Page,
        Icon
    };

    void applyStyles(bool selected);
    void switchToSelectedStyle();
    bool opensImageChoices() const;
    void sendIconRequest(RequestKind kind, const QString& url, const QString& schemeMarker);
    void onIconReply(QNetworkReply* reply, RequestKind kind, const QString& requested, const QString& schemeMarker);
    void followUp(RequestKind kind, const QString& url, const QString& schemeMarker, bool appendFavicon);
    void decodeIcon(const QString& url, const QByteArray& body);
    void finishCapture(QProcess* process, const QString& imagePath);
    void failCapture(QProcess* process, const QString& reason);
    QString imagesFolder() const;

    QPointer<QWidget> m_vantorWidget;
    QPointer<VTActionCanvasLabel> m_tile;
    QPushButton* m_cornerButton = nullptr;
    bool m_clickable = true;
    bool m_doubleClicked = false;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_selectedStyle = false;
    QNetworkAccessManager* m_iconFetcher = nullptr;
    QTemporaryDir* m_captureFolder = nullptr;
};
