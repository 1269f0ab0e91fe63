/*
 * Keeps the newest text of each key in m_entries and lets keychain jobs catch up with it. Each
 * write raises latestWrite, and a finished job sets storedWrite to the number it carried; while
 * the two differ, the text in memory is newer and readers get that. Failed jobs come back through
 * scheduleRetry to startWrite, which picks up whatever text is newest by then. No lock guards the
 * entries, so calls belong on the thread this object lives in, and its timers need an event loop
 * there.
 */
#include "plugins/pluginglobalsettings.h"

#include "platform/keychain/keychainstore.h"

#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

PluginGlobalSettings::PluginGlobalSettings(const QString& service, const QStringList& formerServices, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_formerServices(formerServices)
{ }

PluginGlobalSettings::~PluginGlobalSettings()
{
    const KeychainStore store(m_service, kFinalWriteTimeoutMs);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // Equal numbers mean the keychain already has this text, or that the key was only read.
        if (it->storedWrite == it->latestWrite)
            continue;
        if (!store.write(it.key(), it->text).ok())
            qCritical().noquote() << QStringLiteral(
                "The global settings of %1 were not stored: the keychain did not take them")
                                         .arg(it.key());
    }
}

QJsonObject PluginGlobalSettings::settingsOf(const QString& text)
{
    // Text that is not valid JSON, or whose top level is not an object, gives an empty object.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool PluginGlobalSettings::isWritePending(const QString& key) const
{
    // Looks up without inserting, so asking about an unknown key leaves no entry behind.
    const auto entry = m_entries.constFind(key);
    return entry != m_entries.cend() && entry->storedWrite != entry->latestWrite;
}

void PluginGlobalSettings::read(const QString& key, QObject* context, Answer answer)
{
    // A null context looks the same as a destroyed one, so its answer is never called.
    const QPointer<QObject> asker(context);
    // Answered once: by the keychain or by the time limit, whichever comes first.
    const auto answered = std::make_shared<bool>(false);
    const auto reply = [asker, answered, answer](const QJsonObject& settings) {
        if (*answered || !asker)
            return;
        *answered = true;
        answer(settings);
    };
    if (isWritePending(key)) {
        // The keychain holds an older text than the one the plugin wrote last.
        const QJsonObject settings = settingsOf(m_entries.value(key).text);
        // The settings are fixed now and delivered from the event loop; a write made in between
        // does not change this answer.
        QTimer::singleShot(0, this, [reply, settings] { reply(settings); });
        return;
    }
    const KeychainStore store(m_service, kAnswerTimeoutMs, m_formerServices);
    store.readLater(key, this, [this, key, reply](const KeychainStore::Result& result) {
        if (!result.ok()) {
            qCritical().noquote() << QStringLiteral("Read key failed: %1").arg(result.errorText);
            // A write may have come while the keychain was being read, so pending text is checked
            // again.
            reply(isWritePending(key) ? settingsOf(m_entries.value(key).text) : QJsonObject());
            return;
        }
        const QString text = result.text;
        Entry& entry = m_entries[key];
        // With latestWrite 3 and storedWrite 2 the keychain's text is outdated, and the entry
        // keeps its own. A result that comes after the time limit still updates the entry, though
        // reply() then does nothing.
        if (entry.storedWrite == entry.latestWrite) {
            entry.text = text;
            entry.isKnown = true;
        }
        reply(settingsOf(entry.text));
    });
    QTimer::singleShot(kAnswerTimeoutMs, this, [this, key, reply, answered] {
        if (*answered)
            return;
        qCritical().noquote()
            << QStringLiteral("Read key failed: the keychain did not answer within %1 ms").arg(kAnswerTimeoutMs);
        // value() gives a default entry for an unknown key; isKnown tells that apart from a known
        // but empty text.
        const Entry entry = m_entries.value(key);
        reply(entry.isKnown ? settingsOf(entry.text) : QJsonObject());
    });
}

void PluginGlobalSettings::write(const QString& key, const QString& text)
{
    Entry& entry = m_entries[key];
    entry.text = text;
    entry.isKnown = true;
    ++entry.latestWrite;
    entry.retry.reset();
    // If a job is already running this returns at once, and onWriteFinished sends the new text
    // later.
    startWrite(key);
}

void PluginGlobalSettings::startWrite(const QString& key)
{
    Entry& entry = m_entries[key];
    // One job per key at a time: the keychain library runs its jobs one after another, so a job that hangs holds
    // back every later one; a newer text waits in memory instead.
    if (entry.isWriting || entry.storedWrite == entry.latestWrite)
        return;
    entry.isWriting = true;
    // A retry of the same text keeps its write number but gets a new attempt number, so the timer
    // of an earlier job cannot report a later one as late.
    const quint64 attempt = ++entry.attempt;
    const quint64 write = entry.latestWrite;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    // Without a usable keychain the job fails instead of storing the text unencrypted.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(entry.text);
    connect(job, &QKeychain::Job::finished, this,
        [this, key, write](QKeychain::Job* finished) { onWriteFinished(key, write, finished); });
    QTimer::singleShot(kAnswerTimeoutMs, this, [this, key, attempt] { onWriteTimedOut(key, attempt); });
    job->start();
}

void PluginGlobalSettings::onWriteFinished(const QString& key, quint64 write, QKeychain::Job* job)
{
    Entry& entry = m_entries[key];
    // Cleared before startWrite below, which would otherwise return at once.
    entry.isWriting = false;
    if (job->error() == QKeychain::NoError) {
        // Takes the number the job carried, not the latest: if write 5 arrived while 4 was being
        // stored, storedWrite becomes 4 and startWrite sends 5.
        entry.storedWrite = write;
        entry.retry.reset();
        if (entry.hasFailed && write == entry.latestWrite) {
            qInfo().noquote() << QStringLiteral("The global settings of %1 are stored now").arg(key);
            entry.hasFailed = false;
        }
        // A newer text came meanwhile.
        startWrite(key);
        return;
    }
    qCritical().noquote() << QStringLiteral("Write key failed: %1 (kept to be written again)").arg(job->errorString());
    entry.hasFailed = true;
    scheduleRetry(key);
}

void PluginGlobalSettings::onWriteTimedOut(const QString& key, quint64 attempt)
{
    Entry& entry = m_entries[key];
    // The job may still finish; until then the text stays kept, and readers get it from here.
    if (!entry.isWriting || entry.attempt != attempt || entry.hasFailed)
        return;
    qCritical().noquote() << QStringLiteral("Write key failed: the keychain did not answer within %1 ms (kept to be "
                                            "written when it does)")
                                 .arg(kAnswerTimeoutMs);
    // Also keeps later timeouts of this key from being logged until its newest text is stored.
    // isWriting stays set, since the job has not ended.
    entry.hasFailed = true;
}

void PluginGlobalSettings::scheduleRetry(const QString& key)
{
    Entry& entry = m_entries[key];
    if (entry.isRetryScheduled)
        return;
    entry.isRetryScheduled = true;
    const int delayMs = entry.retry.next();
    // Captures the key, not the entry, because a reference into the hash may not survive an
    // insertion. If another write was stored meanwhile, startWrite finds nothing to do.
    QTimer::singleShot(delayMs, this, [this, key] {
        m_entries[key].isRetryScheduled = false;
        startWrite(key);
    });
}
