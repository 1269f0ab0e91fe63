#pragma once

#include "appcore/retrybackoff.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace QKeychain {
class Job;
}

// The global settings of plugins in the keychain, one entry per plugin folder name, kept without ever making the
// caller wait for the keychain (which may be locked behind a prompt, or not answer at all):
// - a read is answered within kAnswerTimeoutMs: with what the keychain gave, else with what this run last wrote or
//   read for the key, else with {};
// - a write is taken at once; the keychain gets it in the background, is asked again after a failure (later and
//   later) and gets the newest text of the key once it took an older one. What it never took is tried once more when
//   the keeper ends.
// The texts never reach a log line or a file.
class PluginGlobalSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAnswerTimeoutMs = 3000;
    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kLongestRetryMs = 5 * 60 * 1000;
    // What ending may wait for the keychain, per key still to be written.
    static constexpr int kFinalWriteTimeoutMs = 2000;

    using Answer = std::function<void(const QJsonObject& settings)>;

    // formerServices: where earlier versions kept the settings; read there when the service has none (KeychainStore).
    explicit PluginGlobalSettings(
        const QString& service, const QStringList& formerServices = {}, QObject* parent = nullptr);
    ~PluginGlobalSettings() override;

    // Answers later, never during the call; not at all once `context` is gone.
    void read(const QString& key, QObject* context, Answer answer);
    void write(const QString& key, const QString& text);
    // Whether the keychain has yet to take the newest text of the key.
    bool isWritePending(const QString& key) const;

private:
    struct Entry
    {
        // The newest text of the key this run knows of (written, or read from the keychain).
        QString text;
        bool isKnown = false;
        // Counts the writes; the keychain holds write number storedWrite.
        quint64 latestWrite = 0;
        quint64 storedWrite = 0;
        bool isWriting = false;
        quint64 attempt = 0;
        RetryBackoff retry {kFirstRetryMs, kLongestRetryMs};
        bool isRetryScheduled = false;
        bool hasFailed = false;
    };

    static QJsonObject settingsOf(const QString& text);
    void startWrite(const QString& key);
    void onWriteFinished(const QString& key, quint64 write, QKeychain::Job* job);
    void onWriteTimedOut(const QString& key, quint64 attempt);
    void scheduleRetry(const QString& key);

    QString m_service;
    QStringList m_formerServices;
    QHash<QString, Entry> m_entries;
};
