#include "platform/linux/desktopbuscall_linux.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

// A service's error text comes from outside; a log line keeps only this much of it.
constexpr int kLongestErrorText = 200;

} // namespace

void DesktopBusCall::send(
    const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, ReplyHandler onReply, ErrorHandler onError)
{
    // A pending call on a bus that is not connected has already failed; the watcher still reports it from the event
    // loop, so the caller's error function runs the same way as for a service that answered with an error.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [onReply = std::move(onReply), onError = std::move(onError)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            if (reply.type() == QDBusMessage::ReplyMessage) {
                if (onReply)
                    onReply(reply);
            } else if (onError) {
                onError(finished->error());
            }
        });
}

QString DesktopBusCall::describe(const QDBusError& error)
{
    QString text = error.name();
    const QString message = error.message().left(kLongestErrorText);
    if (!message.isEmpty())
        text += QStringLiteral(" (") + message + QLatin1Char(')');
    return text;
}
