/*
 * Runs zip jobs on a single worker thread that the first job starts and later jobs reuse. A
 * request is copied into a queued call, so nothing it refers to has to outlive the caller, and the
 * worker's signals are passed on unchanged as the manager's own. The cancel flag is the one piece
 * of state that both threads touch; added files and folders stay on the caller's side until
 * package() hands them over.
 */
#include "platform/zip/zipmanager.h"

#include "platform/zip/zipworker.h"

#include <QThread>

ZipManager::ZipManager(QObject* parent)
    : QObject(parent)
    , m_cancelled(std::make_shared<std::atomic_bool>(false))
{ }

ZipManager::~ZipManager()
{
    if (!m_thread)
        return;
    // The flag goes first: quit() takes effect only once the running job is back in the event
    // loop, so wait() would otherwise last as long as the job.
    m_cancelled->store(true);
    m_thread->quit();
    m_thread->wait();
    // Deleted only now that its thread has ended and no job can still be using it.
    delete m_worker;
}

ZipWorker* ZipManager::worker()
{
    if (m_worker)
        return m_worker;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("ZipManager"));
    m_worker = new ZipWorker(m_cancelled);
    m_worker->moveToThread(m_thread);
    // The worker lives on another thread, so these connections are queued: the signals reach the owner's thread
    // only after the call that started the job has returned.
    connect(m_worker, &ZipWorker::unpackFinished, this, &ZipManager::unPackageFinish);
    connect(m_worker, &ZipWorker::unpackFailed, this, &ZipManager::unPackageError);
    connect(m_worker, &ZipWorker::unpackProgress, this, &ZipManager::unPackageProgress);
    connect(m_worker, &ZipWorker::packProgress, this, &ZipManager::packageProgress);
    connect(m_worker, &ZipWorker::packInfo, this, &ZipManager::packageInfo);
    connect(m_worker, &ZipWorker::packFinished, this, &ZipManager::packageFinish);
    connect(m_worker, &ZipWorker::packFailed, this, &ZipManager::packageError);
    m_thread->start();
    return m_worker;
}

void ZipManager::unPackage(const QString& archivePath, const QString& destination, const QString& password, bool flag)
{
    Q_UNUSED(flag)
    ZipWorker* target = worker();
    QMetaObject::invokeMethod(
        target,
        [target, archivePath, destination, password, limits = m_limits] {
            target->unpack(archivePath, destination, password, limits);
        },
        Qt::QueuedConnection);
}

void ZipManager::addFile(const QString& absolutePath)
{
    m_pending.append({absolutePath, false});
}

void ZipManager::addDir(const QString& absolutePath)
{
    m_pending.append({absolutePath, true});
}

void ZipManager::package(const QString& archivePath, const QString& password, int level)
{
    ZipWorker::PackList entries;
    for (const PendingEntry& entry : std::as_const(m_pending))
        entries.append({entry.path, entry.isDir});
    // Cleared whatever becomes of the job, so a failed archive does not leak its entries into the
    // next one.
    m_pending.clear();
    ZipWorker* target = worker();
    QMetaObject::invokeMethod(
        target,
        [target, archivePath, entries, password, level] { target->pack(archivePath, entries, password, level); },
        Qt::QueuedConnection);
}
