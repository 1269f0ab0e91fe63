#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Replacing a file as a whole, so that a reader sees either the old content or the complete new one.
//
// QSaveFile alone is not enough: its commit() renames the temporary file into place even when the final flush of
// its buffer failed (a full disk, a file-size limit), which leaves a truncated or empty file under the target's name
// and reports success. Every write goes through here instead, which checks each step before the rename.
class AtomicFile
{
public:
    AtomicFile() = delete;

    // Writes bytes to a temporary file beside path and renames it over path once every byte is on the file system.
    // On failure the temporary file is removed, the old file stays as it was and errorMessage (when given) says why.
    static bool write(const QString& path, const QByteArray& bytes, QString* errorMessage = nullptr);

    // Ends a write the caller streamed into file (opened for writing): renames it into place only when no write
    // failed and the buffered rest and the sync to disk succeed; otherwise cancels it, with the same guarantees.
    static bool commit(QSaveFile& file, QString* errorMessage = nullptr);
};
