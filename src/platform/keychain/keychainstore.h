#pragma once

#include <QString>

namespace QKeychain {
class Job;
}

// Text secrets in the operating system's keychain, one service per store, one entry per key. Each call waits for
// the keychain's answer in a local event loop (user input stays queued until it returns) for at most the store's
// time limit, so it can be called from the main thread without hanging it. Nothing is ever kept in a plain file.
// Failures are logged with the service and key only; the secret text never reaches a log line.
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

    explicit KeychainStore(QString service, int timeoutMs = kDefaultTimeoutMs);

    QString service() const { return m_service; }

    Result write(const QString& key, const QString& text) const;
    Result read(const QString& key) const;
    // Removing an entry that does not exist reports NotFound.
    Result remove(const QString& key) const;

private:
    Result run(QKeychain::Job* job, const QString& action, const QString& key) const;

    QString m_service;
    int m_timeoutMs;
};
