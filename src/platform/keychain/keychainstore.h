#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace QKeychain {
class Job;
}

// Text secrets in the operating system's keychain, one service per store, one entry per key. The service is the
// name the desktop's password manager shows for the entries, so it says whose they are. Each call but readLater
// waits for the keychain's answer in a local event loop (user input stays queued until it returns) for at most the
// store's time limit, so it can be called from the main thread without hanging it; readLater does not wait at all,
// for the paths that must not (a locked keychain may sit behind a password prompt for as long as the user takes).
// Nothing is ever kept in a plain file. Failures are logged with the service and key only; the secret text never
// reaches a log line.
//
// Entries that earlier versions kept under other service names (formerServices) are still found: a read that finds
// none under the service looks there and moves what it finds to the service; a removal removes them there too.
class KeychainStore
{
public:
    enum class Status
    {
        Ok,
        NotFound,
        AccessDenied,
        Unavailable, // no keychain service answers on this system
        TimedOut,
        Failed,
    };

    struct Result
    {
        Status status = Status::Failed;
        QString text; // what a read found
        QString errorText;
        bool ok() const { return status == Status::Ok; }
    };

    static constexpr int kDefaultTimeoutMs = 10000;

    using Answer = std::function<void(const Result& result)>;

    explicit KeychainStore(QString service, int timeoutMs = kDefaultTimeoutMs, QStringList formerServices = {});

    QString service() const { return m_service; }
    int timeoutMs() const { return m_timeoutMs; }

    Result write(const QString& key, const QString& text) const;
    Result read(const QString& key) const;
    // Asks without waiting; answer gets the keychain's answer whenever it comes, however late, on the thread of
    // context, never during the call and never once context is gone.
    void readLater(const QString& key, QObject* context, Answer answer) const;
    // Removing an entry that does not exist reports NotFound.
    Result remove(const QString& key) const;

private:
    Result run(QKeychain::Job* job, const QString& action, const QString& key) const;
    void readLaterFrom(int serviceIndex, const QString& key, QObject* context, Answer answer) const;
    // Moves a text found under a former service to the service, in the background.
    void moveFromFormerService(const QString& formerService, const QString& key, const QString& text) const;
    static void logFailure(const QString& action, const QString& key, const QString& service, const Result& result);

    QString m_service;
    int m_timeoutMs;
    QStringList m_formerServices;
};
