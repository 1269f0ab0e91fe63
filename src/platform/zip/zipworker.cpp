/*
 * Unpacks and packs zip archives, one whole job per call. Unpacking measures the entry list first,
 * then extracts into a staging folder, and only at the end moves the top-level names into place;
 * packing checks its inputs, then writes the entries through a file that is committed last. The
 * helpers return false with a reason in `error`, which unpack() or pack() turns into the one
 * failure signal. The shared flag is polled between entries and chunks, and a job stopped by it
 * ends without an outcome signal.
 */
#include "platform/zip/zipworker.h"

#include "platform/files/atomicfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>
#include <quazip/unzip.h>
#include <quazip/zip.h>

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

// Metadata that macOS archivers put beside the real content; it is never part of what an archive delivers.
const QString kMacMetadataFolder = QStringLiteral("__MACOSX");

QString unpackMessage(const QString& archivePath, const QString& reason)
{
    return QStringLiteral("Cannot unpack \"%1\": %2").arg(archivePath, reason);
}

QString packMessage(const QString& archivePath, const QString& reason)
{
    return QStringLiteral("Cannot pack \"%1\": %2").arg(archivePath, reason);
}

QFile::Permissions extractedPermissions(const QuaZipFileInfo64& info)
{
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // The upper half of the attributes holds the Unix mode. Zero means that none was recorded, and
    // the file then gets the equivalent of 0644.
    if ((info.externalAttr >> 16) == 0)
        return owner | QFile::ReadGroup | QFile::ReadOther;
    // Only the read and execute bits and the owner's write bit travel: an archive may not make what it unpacks
    // writable by other users. The owner can always read and replace what was unpacked.
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
        | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // A recorded mode of 0777 ends up as 0755, and 0400 as 0600.
    return (info.getPermissions() & kept) | owner;
}

} // namespace

ZipWorker::ZipWorker(std::shared_ptr<std::atomic_bool> cancelled)
    : m_cancelled(std::move(cancelled))
{ }

// Reduces an entry name to a plain relative path, or to an empty string when it has to be refused.
// "a/./b//c" becomes "a/b/c", while "/x", "C:x" and "a/../b" come back empty. So do "" and "./",
// which leave no component at all, and the caller therefore needs a single test.
QString ZipWorker::safeRelativePath(const QString& entryName)
{
    QString name = entryName;
    // Done before the checks below: on Windows a backslash separates folders too, and "..\x" would
    // otherwise pass as one ordinary component.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return {};
    // On Windows even "C:x", without a slash after the colon, names a place on another drive.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return {};
    QStringList kept;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept.append(part);
    }
    return kept.join(QLatin1Char('/'));
}

void ZipWorker::unpack(
    const QString& archivePath, const QString& destination, const QString& password, const ZipUnpackLimits& limits)
{
    if (isCancelled())
        return;
    const auto fail = [this, &archivePath](const QString& reason) {
        const QString message = unpackMessage(archivePath, reason);
        qWarning().noquote() << message;
        Q_EMIT unpackFailed(message);
    };
    if (!QFileInfo(archivePath).isFile())
        return fail(QStringLiteral("the archive does not exist"));
    if (destination.isEmpty())
        return fail(QStringLiteral("no destination folder was given"));

    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("not a readable zip archive (error %1)").arg(zip.getZipError()));
    QString error;
    // Comes before mkpath(), so a refused archive does not even create the destination folder.
    if (!checkLimits(zip, destination, limits, error))
        return fail(error);

    // Has to be read before mkpath(): only a folder that this job made is taken away again after a
    // failure.
    const bool createdDestination = !QFileInfo::exists(destination);
    if (!QDir().mkpath(destination))
        return fail(QStringLiteral("the destination folder \"%1\" cannot be created").arg(destination));

    // Everything is unpacked into a hidden folder inside the destination first (same file system, so the final
    // moves are renames); a refused, damaged or cancelled archive then leaves the destination as it was.
    QTemporaryDir staging(QDir(destination).filePath(QStringLiteral(".vt-unpack-XXXXXX")));
    QStringList topLevel;
    bool extracted = staging.isValid();
    if (!extracted)
        error = QStringLiteral("no working folder can be made in \"%1\"").arg(destination);
    else
        extracted = extractEntries(zip, archivePath, staging.path(), password, topLevel, error);
    zip.close();
    if (!extracted) {
        staging.remove();
        if (createdDestination)
            QDir().rmdir(destination);
        // A cancelled extraction returns false without giving a reason, so there is nothing to
        // report.
        if (!isCancelled())
            fail(error);
        return;
    }

    // cleanPath() drops a trailing slash, because fileName() of "/a/scene/" is empty while that of
    // "/a/scene" is "scene".
    QString folderName = QFileInfo(QDir::cleanPath(destination)).fileName();
    // Looked up in the staging folder, so it has to precede the moves. A lone top-level file, or
    // an archive with no entries, keeps the destination's name.
    if (topLevel.size() == 1 && QFileInfo(staging.filePath(topLevel.first())).isDir())
        folderName = topLevel.first();

    for (const QString& name : std::as_const(topLevel)) {
        if (!moveInto(staging.filePath(name), QDir(destination).filePath(name), error)) {
            staging.remove();
            return fail(error);
        }
    }
    // Gone before anyone hears of the result, so no caller ever sees the working folder.
    staging.remove();
    Q_EMIT unpackFinished(destination, folderName);
}

// Judges the archive by the sizes its entry list declares, without inflating anything.
// extractEntries() later holds each entry to its declared size; without that second half, an
// archive could understate its sizes and pass here.
bool ZipWorker::checkLimits(QuaZip& zip, const QString& destination, const ZipUnpackLimits& limits, QString& error)
{
    int entries = 0;
    qint64 total = 0;
    qint64 packedTotal = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            error = QStringLiteral("its list of entries is damaged");
            return false;
        }
        if (++entries > limits.maxEntries) {
            error = QStringLiteral("it holds more than %1 entries").arg(limits.maxEntries);
            return false;
        }
        const qint64 size = static_cast<qint64>(info.uncompressedSize);
        // At least 1, so an entry that declares no packed bytes cannot cause a division by zero.
        const qint64 packed = qMax<qint64>(1, static_cast<qint64>(info.compressedSize));
        // The division rounds down. With a limit of 200, an entry of 2,000,000 bytes packed into
        // 9,951 gives 200 and passes; packed into 9,950 it gives 201 and is refused.
        if (size >= limits.ratioCheckBytes && size / packed > limits.maxRatio) {
            error = QStringLiteral("the entry \"%1\" would grow %2 times when unpacked, more than the limit of %3")
                        .arg(info.name)
                        .arg(size / packed)
                        .arg(limits.maxRatio);
            return false;
        }
        total += size;
        packedTotal += packed;
        // A declared size beyond the range of qint64 turns negative in the cast and would lower
        // the total, so the sign is tested as well as the sum.
        if (size < 0 || total > limits.maxTotalBytes) {
            error = QStringLiteral("it would unpack to more than %1 bytes").arg(limits.maxTotalBytes);
            return false;
        }
    }
    // Many entries each just below the size that is held to the ratio inflate as much as one large entry does.
    const qint64 packedWhole = qMax<qint64>(1, packedTotal);
    // For example, 1,000 entries of 1,000,000 bytes, each packed into 1,000, are all too small for
    // the test per entry, but together they give a ratio of 1,000.
    if (total >= limits.ratioCheckBytes && total / packedWhole > limits.maxRatio) {
        error = QStringLiteral("it would grow %1 times when unpacked, more than the limit of %2")
                    .arg(total / packedWhole)
                    .arg(limits.maxRatio);
        return false;
    }
    // The destination may not exist yet: its nearest existing folder tells the file system.
    QString existing = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    // Climbs one parent per turn. With only "/data" present, "/data/new/sub" ends at "/data"; the
    // second condition stops the loop at the root, which is its own parent.
    while (!QFileInfo(existing).isDir() && existing != QFileInfo(existing).path())
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    // The whole total counts even where files will be replaced, since the staged copies exist
    // beside the old files until the moves. When the free space is unknown the archive is let
    // through, and a full disk then shows up as a write error.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && total + limits.reserveBytes > storage.bytesAvailable()) {
        error = QStringLiteral("it needs %1 bytes, but only %2 are free in \"%3\"")
                    .arg(total)
                    .arg(storage.bytesAvailable())
                    .arg(existing);
        return false;
    }
    return true;
}

// Writes the entries below `staging` and collects their distinct first path components in
// `topLevel`, the list that unpack() moves afterwards. After a false return the half-filled folder
// is left for the caller to remove.
bool ZipWorker::extractEntries(QuaZip& zip, const QString& archivePath, const QString& staging, const QString& password,
    QStringList& topLevel, QString& error)
{
    // Held for the whole loop, because open() receives only a pointer into it.
    const QByteArray passwordBytes = password.toUtf8();
    QByteArray buffer(kChunkBytes, Qt::Uninitialized);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (isCancelled())
            return false;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            error = QStringLiteral("its list of entries is damaged");
            return false;
        }
        const QString relative = safeRelativePath(info.name);
        if (relative.isEmpty()) {
            error = QStringLiteral("the entry \"%1\" would be written outside the destination").arg(info.name);
            return false;
        }
        // The mode bits alone decide, whatever system the archive claims to come from: a link is never unpacked.
        if (info.isSymbolicLink() || ((info.externalAttr >> 16) & 0170000u) == 0120000u) {
            error = QStringLiteral("the entry \"%1\" is a symbolic link").arg(info.name);
            return false;
        }
        const QString first = relative.section(QLatin1Char('/'), 0, 0);
        // Tested before `topLevel` grows: an archive with "icons/" and this metadata folder still
        // counts as having the single top-level folder "icons".
        if (first == kMacMetadataFolder)
            continue;
        if (!topLevel.contains(first))
            topLevel.append(first);

        const QString target = staging + QLatin1Char('/') + relative;
        // safeRelativePath() has dropped the trailing separator, so only the raw name still tells
        // a folder from a file.
        if (info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'))) {
            if (!QDir().mkpath(target)) {
                error = QStringLiteral("the folder \"%1\" cannot be created").arg(relative);
                return false;
            }
            continue;
        }
        if (info.isEncrypted() && password.isEmpty()) {
            error = QStringLiteral("the entry \"%1\" is encrypted").arg(info.name);
            return false;
        }
        QFile out(target);
        // An archive need not list a folder ahead of its files, so the parent is made here.
        // NewOnly lets a second entry of the same name fail instead of overwriting the first; on a
        // file system that ignores case, "A.txt" and "a.txt" clash in the same way.
        if (!QDir().mkpath(QFileInfo(target).path()) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            error = QStringLiteral("the entry \"%1\" cannot be written (a duplicate or clashing name?)").arg(info.name);
            return false;
        }
        // Reads the entry that the loop currently stands on, so it has to be finished before
        // goToNextFile() moves on.
        QuaZipFile in(&zip);
        const bool opened = password.isEmpty() ? in.open(QIODevice::ReadOnly)
                                               : in.open(QIODevice::ReadOnly, passwordBytes.constData());
        if (!opened) {
            error = QStringLiteral("the entry \"%1\" cannot be read (error %2)").arg(info.name).arg(in.getZipError());
            return false;
        }
        qint64 total = 0;
        for (;;) {
            // Asked for every chunk, so that one huge entry does not hold up the manager's
            // destructor, which waits for this thread.
            if (isCancelled())
                return false;
            const qint64 read = in.read(buffer.data(), buffer.size());
            if (read < 0) {
                error = QStringLiteral("the entry \"%1\" is damaged").arg(info.name);
                return false;
            }
            if (read == 0)
                break;
            // The sizes were checked against the limits; an entry that inflates past its own is not believed.
            if (total + read > static_cast<qint64>(info.uncompressedSize)) {
                error = QStringLiteral("the entry \"%1\" is damaged (it is longer than it says)").arg(info.name);
                return false;
            }
            if (out.write(buffer.constData(), read) != read) {
                error = QStringLiteral("the entry \"%1\" cannot be written: %2").arg(info.name, out.errorString());
                return false;
            }
            total += read;
        }
        in.close();
        // The checksum is compared when the entry is closed, so the error is read only after
        // close(). The total additionally catches an entry that ends before its declared size.
        if (in.getZipError() != UNZ_OK || total != static_cast<qint64>(info.uncompressedSize)) {
            error = QStringLiteral("the entry \"%1\" is damaged (its checksum or size does not match)").arg(info.name);
            return false;
        }
        // Buffered bytes may meet a full disk only when they are written out; flush() reports
        // that, while close() returns nothing.
        if (!out.flush()) {
            error = QStringLiteral("the entry \"%1\" cannot be written: %2").arg(info.name, out.errorString());
            return false;
        }
        out.close();
        out.setPermissions(extractedPermissions(info));
        Q_EMIT unpackProgress(archivePath, info.name);
    }
    // The loop ends in the same way when the entries run out and when the next one cannot be read.
    // Without this check, a damaged list would pass for a shorter archive.
    const int listState = zip.getZipError();
    if (listState != UNZ_OK && listState != UNZ_END_OF_LIST_OF_FILE) {
        error = QStringLiteral("its list of entries is damaged (error %1)").arg(listState);
        return false;
    }
    return true;
}

// Moves one staged file or folder to its final place. Folders present on both sides are merged:
// with "pack/a.png" staged and "pack/b.png" already there, the call descends into "pack", moves
// a.png and leaves b.png alone.
bool ZipWorker::moveInto(const QString& source, const QString& target, QString& error)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    // A link already at the target is replaced, never followed: what is unpacked stays inside the destination.
    if (to.isSymLink() && !QFile::remove(target)) {
        error = QStringLiteral("\"%1\" cannot be replaced").arg(target);
        return false;
    }
    // The file info remembers its first answer, so isSymLink() is still true after the link has
    // been removed and leads to the rename. Where nothing is in the way, a whole folder tree moves
    // in one step.
    if (to.isSymLink() || !to.exists()) {
        if (QDir().rename(source, target))
            return true;
        error = QStringLiteral("\"%1\" cannot be moved into place").arg(target);
        return false;
    }
    if (from.isDir() && to.isDir()) {
        // Hidden and system entries have to be listed, or they would stay behind in the staging
        // folder and be deleted with it.
        const QStringList names
            = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (!moveInto(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name, error))
                return false;
        }
        // The result does not matter, because unpack() removes the whole staging folder in the
        // end.
        QDir().rmdir(source);
        return true;
    }
    if (from.isDir() || to.isDir()) {
        error = QStringLiteral("\"%1\" exists and is not of the archive entry's kind").arg(target);
        return false;
    }
    // QDir::rename() does not overwrite an existing file, so the old one has to go first.
    if (!QFile::remove(target) || !QDir().rename(source, target)) {
        error = QStringLiteral("\"%1\" cannot be replaced").arg(target);
        return false;
    }
    return true;
}

// Settles what can be judged from the request and the sources before the output file is opened, so
// a bad request leaves the disk untouched.
void ZipWorker::pack(const QString& archivePath, const PackList& entries, const QString& password, int level)
{
    if (isCancelled())
        return;
    const auto fail = [this, &archivePath](const QString& reason) {
        const QString message = packMessage(archivePath, reason);
        qWarning().noquote() << message;
        Q_EMIT packFailed(message);
    };
    if (!password.isEmpty())
        return fail(QStringLiteral("password-protected archives are not supported"));
    if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION)
        return fail(QStringLiteral("the compression level %1 is not between -1 and 9").arg(level));
    if (archivePath.isEmpty() || !QFileInfo(QFileInfo(archivePath).absolutePath()).isDir())
        return fail(QStringLiteral("its folder does not exist"));

    QSet<QString> names;
    for (const auto& [path, isDir] : entries) {
        const QFileInfo info(path);
        if (isDir ? !info.isDir() : !info.isFile())
            return fail(QStringLiteral("\"%1\" is not an existing %2").arg(path, isDir ? "folder" : "file"));
        // Entries land at the archive's top level under their bare names: "/a/x.png" and
        // "/b/x.png" would both become "x.png", and extractEntries() would refuse the resulting
        // archive as holding a duplicate.
        if (names.contains(info.fileName()))
            return fail(QStringLiteral("two entries are named \"%1\"").arg(info.fileName()));
        names.insert(info.fileName());
    }

    // The archive appears under its name only once it is complete.
    QSaveFile file(archivePath);
    QuaZip zip(&file);
    // A QSaveFile may not be closed directly; it has to stay open past zip.close() until it is
    // committed or cancelled.
    zip.setAutoClose(false);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return fail(QStringLiteral("the file cannot be created (error %1)").arg(zip.getZipError()));

    QString error;
    int skipped = 0;
    bool written = true;
    for (const auto& [path, isDir] : entries) {
        const QString name = QFileInfo(path).fileName();
        written = isDir ? writeDir(zip, archivePath, name, path, level, skipped, error)
                        : writeFile(zip, archivePath, name, path, level, error);
        if (!written)
            break;
    }
    // Closing writes the central directory, so it has to happen before the commit, and a full disk
    // may show up only here. If an entry has already failed, that earlier reason is the one
    // reported.
    zip.close();
    if (written && zip.getZipError() != ZIP_OK) {
        written = false;
        error = QStringLiteral("the archive cannot be completed (error %1)").arg(zip.getZipError());
    }
    if (!written) {
        // Gives up the temporary data, so an older archive at this path stays as it was.
        file.cancelWriting();
        if (!isCancelled())
            fail(error);
        return;
    }
    if (!AtomicFile::commit(file, &error))
        return fail(error);
    // Sent ahead of packFinished, so the outcome remains the last signal of the job.
    if (skipped > 0)
        Q_EMIT packInfo(QStringLiteral("Left out %1 symbolic link(s) or special file(s) while packing \"%2\"")
                            .arg(skipped)
                            .arg(archivePath));
    Q_EMIT packFinished(archivePath);
}

bool ZipWorker::writeFile(QuaZip& zip, const QString& archivePath, const QString& entryName, const QString& sourcePath,
    int level, QString& error)
{
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be read: %2").arg(sourcePath, in.errorString());
        return false;
    }
    QuaZipFile out(&zip);
    // Level 0 selects the "stored" method, which copies the bytes as they are; deflate at level 0
    // would still wrap them in blocks of its own.
    const int method = level == 0 ? 0 : Z_DEFLATED;
    // QuaZipNewInfo takes the time and permissions from the source file, which is how an execute
    // bit reaches extractedPermissions() when the archive is unpacked.
    if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, sourcePath), nullptr, 0, method, level)) {
        error = QStringLiteral("the entry \"%1\" cannot be started (error %2)").arg(entryName).arg(out.getZipError());
        return false;
    }
    QByteArray buffer(kChunkBytes, Qt::Uninitialized);
    for (;;) {
        if (isCancelled())
            return false;
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            error = QStringLiteral("\"%1\" cannot be read: %2").arg(sourcePath, in.errorString());
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read) {
            error
                = QStringLiteral("the entry \"%1\" cannot be written (error %2)").arg(entryName).arg(out.getZipError());
            return false;
        }
    }
    // Closing flushes the rest of the compressed data and completes the entry, so a write error
    // may surface only in the check that follows.
    out.close();
    if (out.getZipError() != ZIP_OK) {
        error = QStringLiteral("the entry \"%1\" cannot be written (error %2)").arg(entryName).arg(out.getZipError());
        return false;
    }
    Q_EMIT packProgress(archivePath, entryName);
    return true;
}

// Writes an entry for the folder itself and then its contents, recursing into subfolders. Packing
// "/x/set" with "a.txt" inside gives "set/" and "set/a.txt". The folder's own entry preserves
// empty folders, and its trailing slash is what extractEntries() recognises.
bool ZipWorker::writeDir(QuaZip& zip, const QString& archivePath, const QString& entryName, const QString& sourcePath,
    int level, int& skipped, QString& error)
{
    QuaZipFile folder(&zip);
    const QString folderEntry = entryName + QLatin1Char('/');
    if (!folder.open(QIODevice::WriteOnly, QuaZipNewInfo(folderEntry, sourcePath), nullptr, 0, 0, 0)) {
        error = QStringLiteral("the entry \"%1\" cannot be started (error %2)")
                    .arg(folderEntry)
                    .arg(folder.getZipError());
        return false;
    }
    // A QuaZip has one entry open at a time, so this one has to be closed before a child is
    // started.
    folder.close();
    Q_EMIT packProgress(archivePath, folderEntry);

    // The System filter also brings in dangling links and special files, so they are counted below
    // instead of vanishing unnoticed. Sorting gives the entries a steady order.
    const QFileInfoList children
        = QDir(sourcePath)
              .entryInfoList(
                  QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& child : children) {
        if (isCancelled())
            return false;
        const QString childEntry = folderEntry + child.fileName();
        // Links are left out: followed, a link to a parent folder would never end, and one to elsewhere would
        // carry files from outside the packed folder into the archive.
        if (child.isSymLink() || !(child.isDir() || child.isFile())) {
            // The counter is shared by the whole recursion and by all packed folders, so pack()
            // can report one sum.
            ++skipped;
            continue;
        }
        const bool ok = child.isDir() ? writeDir(zip, archivePath, childEntry, child.filePath(), level, skipped, error)
                                      : writeFile(zip, archivePath, childEntry, child.filePath(), level, error);
        if (!ok)
            return false;
    }
    return true;
}
