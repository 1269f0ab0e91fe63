/*
 * Swaps the program's URL opener for one that appends to a process-wide, mutex-guarded list, from
 * construction to destruction.
 */
#include "support/openedurls.h"

#include "appcore/desktoprequests.h"

#include <QMutex>

namespace vt::test {

namespace {

// The opener runs on the short-lived threads of openWebUrl.
QMutex mutex;
QStringList opened;

bool record(const QString& url)
{
    QMutexLocker locker(&mutex);
    opened.append(url);
    return true;
}

} // namespace

OpenedUrls::OpenedUrls()
{
    // Drops what an earlier instance recorded, before new URLs can arrive.
    clear();
    DesktopRequests::setUrlOpener(&record);
}

OpenedUrls::~OpenedUrls()
{
    DesktopRequests::setUrlOpener(nullptr);
}

QStringList OpenedUrls::urls() const
{
    // The copy is made under the lock.
    QMutexLocker locker(&mutex);
    return opened;
}

void OpenedUrls::clear()
{
    QMutexLocker locker(&mutex);
    opened.clear();
}

} // namespace vt::test
