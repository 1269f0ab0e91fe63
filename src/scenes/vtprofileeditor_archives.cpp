// The scene page's import and export of scene archives. The profile store packs and unpacks; the page picks the
// files, makes the targets safe and tells the user by name about every file that could not be handled.

#include "scenes/vtprofileeditor.h"

#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/sceneexporttargets.h"
#include "scenes/vtprofilelistwidget.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// Both suffixes keep their leading dot because they are appended to file names as they stand;
// isSceneArchive() cuts the dot off again with mid(1).
const QString kArchiveSuffix = QStringLiteral(".vantorProfile");
const QString kDeckArchiveSuffix = QStringLiteral(".derozereveProfile");

QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), QString::fromUtf8(fallback));
}

QString exportTitle()
{
    return translated("ExportScene", "导出场景");
}

QString importTitle()
{
    return translated("ImportScene", "导入场景");
}

// QFileInfo::suffix() is the text after the last dot, without the dot: "My.Scene.vantorProfile"
// gives "vantorProfile" and counts as an archive. The comparison is case-sensitive, so
// "X.VANTORPROFILE" does not.
bool isSceneArchive(const QFileInfo& file)
{
    return file.suffix() == kArchiveSuffix.mid(1) || file.suffix() == kDeckArchiveSuffix.mid(1);
}

void warn(const QString& title, const QString& text)
{
    CustomMessageBox::showWarning(LanguageUtilities::instance(), nullptr, title, text);
}

} // namespace

// The edition may name its own suffix for a scene exported by itself; an empty entry means the
// usual one. Exports into a folder do not ask here, they take kArchiveSuffix.
QString VTProfileEditor::singleExportSuffix()
{
    const QString suffix = EditionCatalogue::instance().text(
        VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("singleSceneArchiveSuffix"));
    return suffix.isEmpty() ? kArchiveSuffix : suffix;
}

// Shared by the save and the open dialogs. With the usual suffix the filter's pattern part reads
// "(*.vantorProfile)".
QString VTProfileEditor::archiveFilter()
{
    return VTCoreConfiguration::getSoftwareName()
        + QStringLiteral(" %1 (*%2)").arg(translated("Scene", "场景"), singleExportSuffix());
}

void VTProfileEditor::onExportProfile()
{
    if (QListWidgetItem* item = m_list->currentItem())
        exportOne(m_cache.value(item));
}

void VTProfileEditor::onExportProfileComboBox()
{
    QList<ProfileInformation> entries;
    // Entry 0 exports every row, entry 1 the selected rows; another index does nothing. Entry 0
    // goes to the folder dialog even when the list holds a single scene.
    if (m_exportComboBox->currentIndex() == 0) {
        for (int row = 0; row < m_list->count(); ++row)
            entries.append(m_cache.value(m_list->item(row)));
        exportIntoFolder(entries);
    } else if (m_exportComboBox->currentIndex() == 1) {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        for (QListWidgetItem* item : selected)
            entries.append(m_cache.value(item));
        // A single selected scene gets the save dialog, where the user can choose the file name.
        // Several share one folder, and with none selected no dialog opens.
        if (entries.size() == 1)
            exportOne(entries.first());
        else if (entries.size() > 1)
            exportIntoFolder(entries);
    }
}

void VTProfileEditor::exportOne(const ProfileInformation& entry)
{
    const QString proposed
        = Utilities::getSaveFilePath() + SceneExportTargets::fileNameOf(entry.name) + singleExportSuffix();
    // The save dialog itself asks before it lets the user pick an existing file.
    const QString target = FileDialogs::getSaveFileName(exportTitle(), proposed, archiveFilter());
    if (target.isEmpty())
        return;
    // Remembered before the export starts, so the next dialog opens at this folder even when the
    // export fails.
    Utilities::saveSaveFilePath(QFileInfo(target).path());
    startExport(entry, target);
}

void VTProfileEditor::exportIntoFolder(const QList<ProfileInformation>& entries)
{
    const QString folder = FileDialogs::getExistingDirectory(exportTitle(), QString());
    if (folder.isEmpty())
        return;
    QStringList names;
    for (const ProfileInformation& entry : entries)
        names.append(entry.name);
    // The loop below pairs entries.at(i) with targets.at(i), so there has to be one target per
    // name, in the order of the names.
    const QStringList targets = SceneExportTargets::targetsIn(folder, names, kArchiveSuffix);

    // All clashes are gathered first, so that the user answers one question for the whole export
    // and not one per file.
    QStringList existing;
    for (const QString& target : targets) {
        if (QFileInfo::exists(target))
            existing.append(QFileInfo(target).fileName());
    }
    bool replace = false;
    if (!existing.isEmpty()) {
        replace = CustomMessageBox::showQuestion(LanguageUtilities::instance(), nullptr, exportTitle(),
                      translated("ReplaceExportedScenes", "These files exist already. Replace them?\n%1")
                          .arg(existing.join(QLatin1Char('\n'))),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
            == QMessageBox::Yes;
    }
    // Answering No spares only the files that exist: with three scenes of which one has a file
    // already, the other two are still exported. The check is made afresh for each target, so a
    // file that turned up after the question is kept as well unless the user agreed to replace.
    for (int i = 0; i < entries.size(); ++i) {
        if (!replace && QFileInfo::exists(targets.at(i))) {
            qInfo().noquote() << "exportProfile: kept the existing " + targets.at(i);
            continue;
        }
        Utilities::saveSaveFilePath(QFileInfo(targets.at(i)).path());
        startExport(entries.at(i), targets.at(i));
    }
}

void VTProfileEditor::startExport(const ProfileInformation& entry, const QString& target)
{
    // Noted before the call, so that onExportFinished() knows the target however early the result
    // comes. An export refused at once is taken out again and reported here, which keeps a later
    // signal from warning a second time.
    m_pendingExports.insert(target);
    if (!VTProfileManager::instance()->exportProfile(entry.folderPath, target)) {
        m_pendingExports.remove(target);
        warn(exportTitle(),
            translated("ExportSceneFailed", "The scene “%1” could not be exported to %2.").arg(entry.name, target));
    }
}

void VTProfileEditor::onExportFinished(const QString& target, bool succeeded)
{
    // remove() tells whether this page was waiting for the target, so results of other exports are
    // ignored. It has to stand first in the condition: a successful export must leave the set too.
    if (!m_pendingExports.remove(target) || succeeded)
        return;
    warn(exportTitle(),
        translated("ExportFileFailed", "The archive %1 could not be written; see the log for why.").arg(target));
}

void VTProfileEditor::onImportProfile(const QString& archivePath)
{
    QString path = archivePath;
    // A caller that already knows the archive passes its path and no dialog opens; an empty path
    // asks the user.
    if (path.isEmpty())
        path = FileDialogs::getOpenFileName(importTitle(), Utilities::getOpenFilePath(), archiveFilter());
    if (path.isEmpty())
        return;
    importFiles({path});
}

void VTProfileEditor::onImportProfileComboBox(const QString& archivePath)
{
    Q_UNUSED(archivePath)
    if (m_importComboBox->currentIndex() == 1) {
        // A cancelled dialog gives an empty list, for which importFiles() does nothing.
        importFiles(FileDialogs::getOpenFileNames(importTitle(), Utilities::getOpenFilePath(), archiveFilter()));
        return;
    }
    if (m_importComboBox->currentIndex() != 0)
        return;
    const QString folder = FileDialogs::getExistingDirectory(importTitle(), QString());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    QStringList archives;
    // Only files directly in the folder are looked at; archives in its subfolders are not found.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& file : files) {
        // Other files of the folder are no scenes; they are passed over without a word.
        if (isSceneArchive(file))
            archives.append(file.absoluteFilePath());
    }
    // importFiles() saves a folder only while it goes through archives, so this line keeps the
    // user's choice when the folder holds none.
    Utilities::saveOpenFilePath(folder);
    importFiles(archives);
}

void VTProfileEditor::importFiles(const QStringList& paths)
{
    // Archives refused at once are collected into one message. Those accepted here that fail later
    // arrive one by one in onImportFailed().
    QStringList refused;
    for (const QString& path : paths) {
        Utilities::saveOpenFilePath(QFileInfo(path).path());
        m_pendingImports.insert(path);
        if (!VTProfileManager::instance()->importProfile(path)) {
            m_pendingImports.remove(path);
            refused.append(QFileInfo(path).fileName());
        }
    }
    if (!refused.isEmpty())
        reportRefused(refused, translated("NotASceneArchive", "not a scene archive that can be read"));
}

void VTProfileEditor::onImportFailed(const QString& archivePath, const QString& reason)
{
    // Only an archive still pending here is reported, so one already listed as refused gets no
    // second message.
    if (m_pendingImports.remove(archivePath))
        reportRefused({QFileInfo(archivePath).fileName()}, reason);
}

void VTProfileEditor::reportRefused(const QStringList& names, const QString& reason)
{
    // Both values go into one arg() call, which fills the places in a single pass. With two
    // chained calls a "%2" inside the reason would be taken for the place of the names.
    warn(importTitle(),
        translated("ImportSceneFailed", "These files were not imported (%1):\n%2")
            .arg(reason, names.join(QLatin1Char('\n'))));
}
