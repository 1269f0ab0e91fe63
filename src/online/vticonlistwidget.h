#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QListWidget>
#include <QString>

class QListWidgetItem;

// The grid of one icon pack in the icon library. A pack is a folder "<name>.vtIconPack" holding "manifest.json" (or its
// enveloped form), "icons.json" (one element per picture: "path" below "icons", "name", "tags") and the "icons"
// folder. A left click sends the picture's path; a right click on a pack the user installed offers to uninstall it.
class VTIconListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit VTIconListWidget(QWidget* parent = nullptr);

    // Loads the pack folder fileName inside filePath. A picture whose path leads out of the pack is left out.
    void initIconListWidget(const QString& fileName, const QString& filePath);

    QList<QListWidgetItem*> getItemsList() const { return m_items; }
    void setIsPrivateIconPack(bool isPrivate) { m_isPrivate = isPrivate; }
    bool isPrivateIconPack() const { return m_isPrivate; }
    void setIsVisibleBefaultSearch(bool visible) { m_isVisibleBeforeSearch = visible; }
    bool isVisibleBefaultSearch() const { return m_isVisibleBeforeSearch; }

    QString getIconPackFileName() const { return m_fileName; }
    QString getIconPackFilePath() const { return m_filePath; }
    QString getIconPackAbsolutePath() const { return m_absolutePath; }
    QJsonArray getIconPackIcons() const { return m_icons; }
    QJsonObject getIconPackManifest() const { return m_manifest; }
    QString getIconPackName() const { return manifestText(QStringLiteral("Name")); }
    QString getIconPackVersion() const { return manifestText(QStringLiteral("Version")); }
    QString getIconPackDescription() const { return manifestText(QStringLiteral("Description")); }
    QString getIconPackAuthor() const { return manifestText(QStringLiteral("Author")); }
    QString getIconPackURL() const { return manifestText(QStringLiteral("URL")); }
    QString getIconPackIcon() const { return manifestText(QStringLiteral("Icon")); }
    QString getIconPackLicense() const { return manifestText(QStringLiteral("License")); }
    // The pack's own icon; empty when the manifest names none or names a file outside the pack.
    QString iconPackIconPath() const;

    bool uninstallThisIconPack();
    void showMenu(const QPoint& globalPosition);
    void uninstallThisIconLibraryTriggered();

    // The path joined to the folder when it stays inside the pack folder, else empty: a downloaded pack must not
    // make the library read files elsewhere.
    static QString pathInsidePack(const QString& packPath, const QString& folder, const QString& relativePath);

Q_SIGNALS:
    void sigSelectIcon(const QString& iconFilePath, bool isIconLibrary);
    void sigUninstallIconPack();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString manifestText(const QString& key) const { return m_manifest.value(key).toString(); }

    QList<QListWidgetItem*> m_items;
    bool m_menuShown = false;
    bool m_isVisibleBeforeSearch = false;
    bool m_isPrivate = false;
    QString m_fileName;
    QString m_filePath;
    QString m_absolutePath;
    QJsonArray m_icons;
    QJsonObject m_manifest;
};
