#pragma once

#include <QDateTime>
#include <QString>

namespace vt::test {

// File systems stamp creation times from a coarse clock (a few milliseconds a tick), so folders made one right after
// the other may share a stamp. A test of an order by creation time waits with this, between two folders, until a file
// made in folder is stamped later than after: whatever is made there next is then created strictly later.
// True at once when after is invalid (the file system keeps no creation times); false when the stamps did not move
// past it within the time-out.
bool waitForLaterCreationTime(const QString& folder, const QDateTime& after, int timeoutMs = 10000);

} // namespace vt::test
