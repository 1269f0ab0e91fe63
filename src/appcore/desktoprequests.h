#pragma once

#include <QList>
#include <QString>

// Hand-offs to the desktop and the network that return at once: the work runs on a short-lived thread that
// deletes itself.
class DesktopRequests
{
public:
    DesktopRequests() = delete;

    // Longer than any page's address (web servers refuse request lines past 8 to 16 KiB); a longer one comes from a
    // broken or hostile sender and is refused with a warning rather than handed to the browser.
    static constexpr int MaximumWebAddressLength = 16 * 1024;

    // Each of these returns at once; the work runs on a short-lived thread that deletes itself.
    static void openWebUrl(const QString& address);
    static void openFileUrl(const QString& path);
    static void openFile(const QString& path, bool isCmd, const QList<QString>& arguments);
    // method: 1 POST, 3 PUT, 4 DELETE, anything else GET. The answer is ignored, failures are logged.
    static void sendHttpReqult(QString& address, int method);
    // What hands a URL to the desktop (the default uses the system's handlers); a test sets its own, nullptr
    // restores the default. Called on the short-lived thread.
    using UrlOpener = bool (*)(const QString& url);
    static void setUrlOpener(UrlOpener opener);
};
