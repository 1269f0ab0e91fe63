/*
 * Passes addresses to Qt's desktop services through a single shared opener, made on the first call
 * to system() and kept afterwards.
 */
#include "platform/system/desktopopener.h"

#include <QDesktopServices>

namespace {

class SystemDesktopOpener : public DesktopOpener
{
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

std::shared_ptr<DesktopOpener> DesktopOpener::system()
{
    static const std::shared_ptr<DesktopOpener> opener = std::make_shared<SystemDesktopOpener>();
    return opener;
}
