#pragma once

#include <QUrl>

#include <memory>

// Hands a file or an address to the desktop, which opens it with the user's default handler. A seam, so that tests
// see what would be opened without starting anything.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;

    // False when the desktop refuses. Safe to call from any thread.
    virtual bool openUrl(const QUrl& url) = 0;

    // The desktop's own handler.
    static std::shared_ptr<DesktopOpener> system();
};
