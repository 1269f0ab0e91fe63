/*
 * Installs one downloaded archive as a chain of asynchronous steps: start checks the name and the
 * digest, unpack extracts into a staging folder, and onUnpacked swaps the result into place
 * through moveIntoPlace. A step that goes wrong ends in fail, so a job reports either installed or
 * failed and then schedules its own deletion. The target is the folder the archive itself lies in.
 */
#include "online/storearchiveinstall.h"

#include "platform/pathcomponent.h"
#include "platform/zip/zipmanager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

// The digest is trimmed and lower-cased because sha256OfFile yields lower-case hex and the two are
// compared as exact text.
StoreArchiveInstall::StoreArchiveInstall(
    const QString& archivePath, const QString& expectedSha256, const QString& itemName, QObject* parent)
    : QObject(parent)
    , m_archivePath(archivePath)
    , m_expectedSha256(expectedSha256.trimmed().toLower())
    , m_itemName(itemName)
    , m_folder(QFileInfo(archivePath).absolutePath())
{ }

StoreArchiveInstall::~StoreArchiveInstall()
{
    delete m_zip;
    // Deleting the QTemporaryDir also removes the folder from disk; after a failure this is where
    // the staged files go.
    delete m_staging;
}

// Gives an empty string when the file cannot be opened or read. It touches no member, so it can
// run on a pool thread.
QString StoreArchiveInstall::sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

void StoreArchiveInstall::start()
{
    if (!PathComponent::isPlain(m_itemName)) {
        // The zero timer puts the report off until start has returned, so the caller can still
        // connect to the signals afterwards.
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("the item name is not a plain folder name")); });
        return;
    }
    // An empty expected digest must be turned away here: it would equal the empty result of an
    // unreadable file and pass the comparison below.
    if (m_expectedSha256.isEmpty()) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("the catalogue lists no digest for it")); });
        return;
    }
    // An archive may be large: its digest is taken off the interface's thread.
    auto* digest = new QFutureWatcher<QString>(this);
    connect(digest, &QFutureWatcher<QString>::finished, this, [this, digest] {
        digest->deleteLater();
        if (digest->result() != m_expectedSha256) {
            fail(QStringLiteral("the download does not match its digest"));
            return;
        }
        unpack();
    });
    digest->setFuture(QtConcurrent::run(&StoreArchiveInstall::sha256OfFile, m_archivePath));
}

void StoreArchiveInstall::unpack()
{
    // Beside the target, so that the finished folder moves into place by a rename on the same file system.
    m_staging = new QTemporaryDir(m_folder + QStringLiteral("/.store-unpack-XXXXXX"));
    if (!m_staging->isValid()) {
        fail(QStringLiteral("no temporary folder could be made"));
        return;
    }
    m_zip = new ZipManager;
    connect(m_zip, &ZipManager::unPackageFinish, this, &StoreArchiveInstall::onUnpacked);
    connect(m_zip, &ZipManager::unPackageError, this, &StoreArchiveInstall::fail);
    m_zip->unPackage(m_archivePath, m_staging->path(), QString(), true);
}

void StoreArchiveInstall::onUnpacked()
{
    QString reason;
    if (!moveIntoPlace(&reason)) {
        fail(reason);
        return;
    }
    // The old version, the staging folder and the archive go before anyone looks at the folder.
    delete m_staging;
    // Cleared because the destructor deletes m_staging again.
    m_staging = nullptr;
    QFile::remove(m_archivePath);
    qInfo() << "Installed the store item" << m_itemName << "in" << m_folder;
    Q_EMIT installed(m_itemName, QDir::toNativeSeparators(m_folder));
    deleteLater();
}

bool StoreArchiveInstall::moveIntoPlace(QString* reason)
{
    const QDir staging(m_staging->path());
    // Hidden and system entries are listed too, so the item's folder with a stray ".DS_Store"
    // beside it counts as two entries and is refused.
    const QFileInfoList top
        = staging.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (top.size() != 1 || !top.first().isDir() || top.first().isSymLink() || top.first().fileName() != m_itemName) {
        *reason = QStringLiteral("the archive must hold exactly the one folder \"%1\"").arg(m_itemName);
        return false;
    }
    const QString target = m_folder + QLatin1Char('/') + m_itemName;
    // The old folder is parked inside the staging folder, on the same file system, so a rename is
    // enough both to move it aside and to bring it back.
    const QString aside = staging.filePath(QStringLiteral(".previous"));
    // exists() follows links and is false for a dangling one, which would still block the rename;
    // isSymLink() catches that case.
    const bool hadOld = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (hadOld) {
        Q_EMIT replacing(m_itemName, QDir::toNativeSeparators(m_folder));
    }
    if (hadOld && !QDir().rename(target, aside)) {
        *reason = QStringLiteral("the installed version could not be moved aside");
        return false;
    }
    // If this rename fails, the old folder is renamed back before the error is reported.
    if (!QDir().rename(top.first().absoluteFilePath(), target)) {
        if (hadOld) {
            QDir().rename(aside, target);
        }
        *reason = QStringLiteral("the new version could not be moved into place");
        return false;
    }
    // The old version goes with the temporary folder.
    return true;
}

void StoreArchiveInstall::fail(const QString& reason)
{
    qWarning() << "The store item" << m_itemName << "from" << m_archivePath << "was not installed:" << reason;
    delete m_zip;
    m_zip = nullptr;
    QFile::remove(m_archivePath);
    Q_EMIT failed(m_itemName, reason);
    deleteLater();
}
