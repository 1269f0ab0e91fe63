/*
 * Locates and deletes the picture files of a page's keys, and describes a dropped file for
 * display. Page pictures are deleted only by way of fileToDelete, whose empty result means leave
 * it alone, while the old layout's cell folder is listed directly and emptied file by file. The
 * functions work on the paths they are given and hold no state.
 */
#include "tiles/tilecustomimages.h"

#include "platform/pathcomponent.h"
#include "profiles/utilities.h"
#include "widgets/applicationicon.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>

QString TileCustomImages::fileToDelete(const QString& profilePath, const QString& image)
{
    // Stored names come from plugins and imported scenes: only a plain name of a file inside "Images" is ours.
    if (!PathComponent::isPlain(image))
        return {};
    const QDir folder(QDir(profilePath).filePath(QStringLiteral("Images")));
    const QFileInfo file(folder.filePath(image));
    if (!file.isFile() || file.isSymLink())
        return {};
    // Canonical paths on both sides keep a profile reached through a linked directory comparing
    // equal, while a file that really lies in another folder is refused.
    if (QFileInfo(file.canonicalFilePath()).absolutePath() != QFileInfo(folder.absolutePath()).canonicalFilePath())
        return {};
    return QDir::toNativeSeparators(file.absoluteFilePath());
}

QString TileCustomImages::oldLayoutPath(const QString& profilePath, int column, int row, const QString& image)
{
    return QDir::toNativeSeparators(
        QStringLiteral("%1/%2,%3/CustomImages/%4").arg(profilePath).arg(column).arg(row).arg(image));
}

void TileCustomImages::removeAllExcept(
    const QString& profilePath, int column, int row, const QJsonArray& states, const QString& keep)
{
    const auto kept = [&keep](const QString& path) {
        // Comparing canonical paths recognises keep under another spelling of its path. An empty
        // keep spares nothing.
        return !keep.isEmpty() && QFileInfo(path).canonicalFilePath() == QFileInfo(keep).canonicalFilePath();
    };
    const QString oldFolder
        = QDir::toNativeSeparators(QStringLiteral("%1/%2,%3/CustomImages").arg(profilePath).arg(column).arg(row));
    QDirIterator files(oldFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!kept(file))
            Utilities::deleteFile(file);
    }

    for (const QJsonValue& value : states) {
        const QString image = value.toObject().value(QLatin1String("Image")).toString();
        const QString path = fileToDelete(profilePath, image);
        if (!path.isEmpty() && !kept(path))
            Utilities::deleteFile(path);
    }
}

FileInformation TileCustomImages::fileInformation(const QString& path)
{
    const QFileInfo info(path);
    FileInformation record;
    record.baseName = info.baseName();
    record.fileName = info.fileName();
    record.folderPath = info.absolutePath();
    record.filePath = path;
    record.sourceFilePath = path;
    record.targetFilePath = path;
    // baseName stays that of the dropped path: a link "Editor" to "tool.bin" keeps the base name
    // "Editor" but gets the file name "tool.bin". A target that cannot be resolved falls back to
    // the path itself.
    if (info.isSymLink() || (info.isFile() && info.isExecutable())) {
        record.targetFilePath = info.canonicalFilePath();
        if (record.targetFilePath.isEmpty() || !QFileInfo::exists(record.targetFilePath))
            record.targetFilePath = path;
        record.fileName = QFileInfo(record.targetFilePath).fileName();
    }
    record.icon = ApplicationIcon::getApplicationIcon(record.targetFilePath);
    return record;
}
