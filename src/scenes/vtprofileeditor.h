#pragma once

#include "platform/profileinformation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QComboBox;
class QListWidgetItem;
class QPushButton;
class VTProfileListWidget;

// The scene page: the current device's scenes in their display order, with a bar to create, remove, rename,
// import and export them. It keeps each row's scene entry, asks before a scene is removed and reports every change
// as a signal; the main window carries out creation, renaming, removal and reordering. Bindings to applications and
// the archives of import and export it hands to the profile store itself.
class VTProfileEditor : public QWidget
{
    Q_OBJECT

public:
    explicit VTProfileEditor(QWidget* parent = nullptr);
    ~VTProfileEditor() override;

    static VTProfileEditor* getInstance();

    void initProfileListWidget(const QString& modelKey);
    void addProfile(const QList<ProfileInformation>& entries);
    QListWidgetItem* addProfile(const ProfileInformation& entry);
    void updateProfileListWidget(const ProfileInformation& entry, bool remove);
    void renameProfile(const ProfileInformation& entry);
    void removeProfile(const ProfileInformation& entry);
    QListWidgetItem* getSelectedProfileItem() const;

    VTProfileListWidget* profileList() const { return m_list; }
    ProfileInformation entryOf(QListWidgetItem* item) const { return m_cache.value(item); }
    QPushButton* removeButton() const { return m_removeButton; }
    QPushButton* renameButton() const { return m_renameButton; }
    QComboBox* importComboBox() const { return m_importComboBox; }
    QComboBox* exportComboBox() const { return m_exportComboBox; }

    // The suffix of a single scene's archive in the running edition, and the file filter of the dialogs.
    static QString singleExportSuffix();
    static QString archiveFilter();

Q_SIGNALS:
    void sigSelectItem(const QString& appIdentifier);
    void sigDeselectItem();
    void sigConflictReminder(const QString& text);
    void sigProfileItemPositionChanged(int from, int to);
    void sigCreateProfile();
    void sigProfileAppIdentifierChanged(const ProfileInformation& entry);
    void sigRenameProfile(const ProfileInformation& entry);
    void sigRemoveProfile(const ProfileInformation& entry, bool wasLast);

public Q_SLOTS:
    void onAppIdentifierChanged(const QString& appIdentifier);
    void onImportProfile(const QString& archivePath);
    void onImportProfileComboBox(const QString& archivePath);
    void onExportProfile();
    void onExportProfileComboBox();

private Q_SLOTS:
    void onSelectedProfileItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void onProfileNameChanged(QListWidgetItem* item, const QString& name);
    void onRemoveProfile();
    void onRenameProfile();

private:
    void connectList();
    void disconnectList();
    void clearProfileCache();
    void askAndRemove(QListWidgetItem* item);
    void storeAppIdentifier(QListWidgetItem* item, const QString& appIdentifier);

    // Import and export (vtprofileeditor_archives.cpp).
    void exportOne(const ProfileInformation& entry);
    void exportIntoFolder(const QList<ProfileInformation>& entries);
    void startExport(const ProfileInformation& entry, const QString& target);
    void importFiles(const QStringList& paths);
    void onExportFinished(const QString& target, bool succeeded);
    void onImportFailed(const QString& archivePath, const QString& reason);
    void reportRefused(const QStringList& names, const QString& reason);

    VTProfileListWidget* m_list = nullptr;
    QHash<QListWidgetItem*, ProfileInformation> m_cache;
    QWidget* m_bar = nullptr;
    QPushButton* m_createButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_renameButton = nullptr;
    QComboBox* m_importComboBox = nullptr;
    QComboBox* m_exportComboBox = nullptr;
    QList<QMetaObject::Connection> m_listConnections;
    // What this page asked the store for, so that only its own outcomes are reported here.
    QSet<QString> m_pendingExports;
    QSet<QString> m_pendingImports;
};
