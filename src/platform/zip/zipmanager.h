#pragma once

#include "platform/zip/zipunpacklimits.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;
class ZipWorker;

// Packs and unpacks zip archives on a worker thread of its own. Every call returns at once; its outcome arrives
// later as a signal on the thread this object lives on, never from inside the call. Jobs of one manager run one after
// the other in the order they were asked for. Destroying the manager stops a running job, which then leaves nothing
// half-made behind, and drops the signals not yet delivered.
class ZipManager : public QObject
{
    Q_OBJECT

public:
    explicit ZipManager(QObject* parent = nullptr);
    ~ZipManager() override;

    // Unpacks `archivePath` into `destination` (created when missing; existing files of the same names are
    // replaced). An entry whose name would leave the destination (an absolute name, a ".." component) or that is a
    // symbolic link fails the whole archive before anything reaches the destination. `password` opens encrypted
    // entries; `flag` is accepted for the callers' sake and changes nothing.
    // An archive whose entries pass the limits, or that does not fit the destination's free space, is refused
    // before anything is written.
    void unPackage(const QString& archivePath, const QString& destination, const QString& password, bool flag);
    // For the jobs asked for after this call.
    void setUnpackLimits(const ZipUnpackLimits& limits) { m_limits = limits; }

    // The next package() takes the files and folders added since the previous one: a file under its own name at the
    // archive's top level, a folder with everything inside it under its own name.
    void addFile(const QString& absolutePath);
    void addDir(const QString& absolutePath);
    // Writes the archive (replacing a file at that path only once it is complete). `level` is the deflate level:
    // 0 stores, 1 to 9 compress, -1 picks zlib's default. Password-protected packing is refused.
    void package(const QString& archivePath, const QString& password, int level);

Q_SIGNALS:
    // `folderName` is the one top-level folder that every entry of the archive lies in, or, when the archive has
    // several top-level entries (a scene archive), the name of the destination folder itself.
    void unPackageFinish(const QString& destination, const QString& folderName);
    void unPackageError(const QString& message);
    void unPackageProgress(const QString& archivePath, const QString& entryName);

    void packageProgress(const QString& archivePath, const QString& entryName);
    void packageInfo(const QString& message);
    void packageFinish(const QString& archivePath);
    void packageError(const QString& message);

private:
    struct PendingEntry
    {
        QString path;
        bool isDir = false;
    };

    ZipWorker* worker();

    QThread* m_thread = nullptr;
    ZipWorker* m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QList<PendingEntry> m_pending;
    ZipUnpackLimits m_limits;
};
