#include "profiles/utilities.h"
#pragma once

#include <QStringList>

namespace vt::test {

// While it lives, the URLs the program hands to the desktop (Utilities::openWebUrl) are recorded instead of opened.
// One at a time.
class OpenedUrls
{
public:
    OpenedUrls();
    ~OpenedUrls();
    OpenedUrls(const OpenedUrls&) = delete;
    OpenedUrls& operator=(const OpenedUrls&) = delete;

    QStringList urls() const;
    void clear();
};

} // namespace vt::test
