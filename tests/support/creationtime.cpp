/*
 * Creates and removes a probe file again and again until the file system gives it a creation time
 * later than the given one, or time runs out.
 */
#include "support/creationtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace vt::test {

bool waitForLaterCreationTime(const QString& folder, const QDateTime& after, int timeoutMs)
{
    if (!after.isValid())
        return true;
    const QString probe = QDir(folder).filePath(QStringLiteral(".creation-time-probe"));
    const bool later = QTest::qWaitFor(
        [&] {
            QFile file(probe);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.close();
            const QDateTime stamp = QFileInfo(probe).birthTime();
            // Removed in each round, since a file that still exists would keep its first creation
            // time.
            QFile::remove(probe);
            return stamp.isValid() && stamp > after;
        },
        timeoutMs);
    QFile::remove(probe);
    return later;
}

} // namespace vt::test
