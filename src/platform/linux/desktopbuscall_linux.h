#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QString>

#include <functional>

// The log of the touch-bar functions, which each of their parts writes to ("vantor.platform.touchbar").
Q_DECLARE_LOGGING_CATEGORY(lcTouchBar)

// One call to a service of the desktop on D-Bus, sent without waiting: its reply or its error is handed to a
// function later, on the thread that sent it. A service that is missing, or that does not answer within the time
// given, ends in the error function, so every call ends in exactly one of the two.
class DesktopBusCall
{
public:
    using ReplyHandler = std::function<void(const QDBusMessage& reply)>;
    using ErrorHandler = std::function<void(const QDBusError& error)>;

    DesktopBusCall() = delete;

    static void send(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, ReplyHandler onReply,
        ErrorHandler onError);
    // The error for a log line: its name and the service's own words, cut to a sane length.
    static QString describe(const QDBusError& error);
};
