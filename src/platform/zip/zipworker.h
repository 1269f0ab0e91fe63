#pragma once

#include "platform/zip/zipunpacklimits.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>

class QuaZip;

// The archive work of ZipManager, run on its worker thread. Each job reports exactly one of its finish or error
// signals, unless it was cancelled, in which case it reports nothing and removes what it had written.
class ZipWorker : public QObject
{
    Q_OBJECT

public:
    // Files and folders to pack: absolute path, and whether it was added as a folder.
    using PackList = QList<QPair<QString, bool>>;

    explicit ZipWorker(std::shared_ptr<std::atomic_bool> cancelled);

    void unpack(
        const QString& archivePath, const QString& destination, const QString& password, const ZipUnpackLimits& limits);
    void pack(const QString& archivePath, const PackList& entries, const QString& password, int level);

    // An entry name as a path relative to the destination, with "/" separators (a backslash counts as one) and no
    // "." components; empty when the name is refused: absolute, with a drive letter, with a ".." component, or
    // naming nothing.
    static QString safeRelativePath(const QString& entryName);

Q_SIGNALS:
    void unpackFinished(const QString& destination, const QString& folderName);
    void unpackFailed(const QString& message);
    void unpackProgress(const QString& archivePath, const QString& entryName);

    void packProgress(const QString& archivePath, const QString& entryName);
    void packInfo(const QString& message);
    void packFinished(const QString& archivePath);
    void packFailed(const QString& message);

private:
    // Refuses, from the archive's list of entries, what would pass the limits or not fit the free space.
    static bool checkLimits(QuaZip& zip, const QString& destination, const ZipUnpackLimits& limits, QString& error);
    bool extractEntries(QuaZip& zip, const QString& archivePath, const QString& staging, const QString& password,
        QStringList& topLevel, QString& error);
    bool moveInto(const QString& source, const QString& target, QString& error);
    bool writeFile(QuaZip& zip, const QString& archivePath, const QString& entryName, const QString& sourcePath,
        int level, QString& error);
    bool writeDir(QuaZip& zip, const QString& archivePath, const QString& entryName, const QString& sourcePath,
        int level, int& skipped, QString& error);
    bool isCancelled() const { return m_cancelled->load(); }

    std::shared_ptr<std::atomic_bool> m_cancelled;
};
