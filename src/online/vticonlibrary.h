#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class VTIconLibraryCategory;
class VTIconListWidget;
class VTSearchBox;

// The icon library window: every icon pack as a header with its picture grid below, the packs that come with the
// application first, then the user's. A click on a picture gives it to the key being edited; the tags of the pictures
// can be searched; a user's pack can be uninstalled from its grid's menu. The store adds and removes packs while the
// window is open.
class VTIconLibrary : public QWidget
{
    Q_OBJECT

public:
    explicit VTIconLibrary(QWidget* parent = nullptr);

    void initLocalIconsWidget();
    void initCustomIconsWidget();
    // The operations the main window calls are virtual so that its tests can watch them.
    virtual void loadIconPack(QString fileName, QString filePath, bool isPrivate);
    virtual void requestUpadteIconPack(const QString& fileName, const QString& filePath);
    virtual void requestUninstallIconPack(const QString& fileName, const QString& filePath);
    int getCurrentHeight() const;

    // The pack folders inside folder in the order they are listed: by name ignoring case, then by creation time.
    static QStringList packFolderNames(const QString& folder);
    // The height of a grid of itemCount pictures under a header headerWidth pixels wide. A header narrower than one
    // picture still gets one column.
    static int gridHeight(int headerWidth, int itemCount);
    // The folder of the packs that come with the application.
    static QString privateIconsFolder();

    // For tests.
    QList<VTIconLibraryCategory*> headers() const { return m_headers; }
    QList<VTIconListWidget*> grids() const { return m_grids; }
    VTSearchBox* searchBox() const { return m_searchBox; }
    QWidget* contentWidget() const { return m_contentWidget; }

Q_SIGNALS:
    void sigReleaseIconLibrary();
    void sigUpdateActionIcon(const QString& iconFilePath, bool isIconLibrary);
    void sigUninstallIconLibrary(const QString& module, const QString& iconName);

public Q_SLOTS:
    void uninstallIconPack(VTIconListWidget* grid);
    void updateIconPackWidgetDisplayState(VTIconLibraryCategory* header);
    void onCancelSearch();
    void onSearchContentChanged(const QString& searchContent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addIconPack(const QString& fileName, const QString& filePath, bool isPrivate);
    VTIconListWidget* makeGrid(const QString& fileName, const QString& filePath, bool isPrivate);
    void describePack(VTIconLibraryCategory* header, const VTIconListWidget* grid) const;
    void fitGrid(int index);
    int indexOfPack(const QString& fileName, const QString& filePath) const;
    void loadPacksIn(const QString& folder, bool isPrivate);
    void updateContentHeight();

    QWidget* m_contentWidget = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    VTSearchBox* m_searchBox = nullptr;
    QMutex m_mutex;
    bool m_searchIdle = true;
    QList<VTIconLibraryCategory*> m_headers;
    QList<VTIconListWidget*> m_grids;
};
