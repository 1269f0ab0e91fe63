#include "platform/files/atomicfile.h"

#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

namespace {

bool cancel(QSaveFile& file, const QString& reason, QString* errorMessage)
{
    file.cancelWriting();
    // cancelWriting() only marks the write; closing the device is what removes the temporary file.
    file.commit();
    if (errorMessage)
        *errorMessage = reason;
    return false;
}

} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* errorMessage)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size())
        return cancel(file, file.errorString(), errorMessage);
    return commit(file, errorMessage);
}

bool AtomicFile::commit(QSaveFile& file, QString* errorMessage)
{
    if (!file.isOpen()) {
        if (errorMessage)
            *errorMessage = QStringLiteral("the file was not open for writing");
        return false;
    }
    if (file.error() != QFileDevice::NoError)
        return cancel(file, file.errorString(), errorMessage);
    if (!file.flush())
        return cancel(file, file.errorString(), errorMessage);
    // Some file systems report a lack of space only when the data is written back; the rename waits for that too.
    if (file.handle() >= 0 && ::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return cancel(file, qt_error_string(errno), errorMessage);
    if (!file.commit()) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return false;
    }
    return true;
}
