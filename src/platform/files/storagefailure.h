#pragma once

#include <QString>

// Writes into the data folder that fail for a cause all its files share (a read-only file system, a full disk, no
// permission) are reported once per cause and file system, with the cause named, rather than once per file with
// none: a read-only home otherwise gave five alike lines for the settings alone.
class StorageFailure
{
public:
    StorageFailure() = delete;

    // What keeps a small write from succeeding at path now (tried in the nearest folder that exists), in the file
    // system's words ("Read-only file system", "No space left on device"); empty when such a write succeeds.
    static QString causeAt(const QString& path);

    // For a write at path that failed: when causeAt finds a cause, logs one critical line naming it and what could
    // not be saved the first time that cause is seen on that file system, and returns true; later failures of the
    // same cause add nothing. False when no such cause is found: the caller's own message says what failed.
    static bool report(const QString& path, const QString& what);
};
