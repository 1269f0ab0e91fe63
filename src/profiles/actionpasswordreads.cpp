/*
 * Answers password lookups from memory and fetches missing ones through a queue, one keychain read
 * at a time. find queues an identifier and posts askNext to the context's thread; askNext moves
 * the head of the queue into m_asking and starts the read; take files the answer, passes it on and
 * calls askNext for the next one. The known, absent and queued identifiers share m_mutex with
 * m_asking, and it is released before the store or the callback is called.
 */
#include "profiles/actionpasswordreads.h"

#include "platform/keychain/keychainstore.h"
#include "profiles/actionpasswordstore.h"

#include <QMetaObject>
#include <QMutexLocker>

ActionPasswordReads::ActionPasswordReads(const ActionPasswordStore& store, QObject* context, Answered answered)
    : m_store(store)
    , m_context(context)
    , m_answered(std::move(answered))
{ }

// password is written only for Known; with the other two states the caller's string stays as it
// was.
ActionPasswordReads::State ActionPasswordReads::find(const QString& actionID, QString& password)
{
    QMutexLocker lock(&m_mutex);
    if (const auto known = m_known.constFind(actionID); known != m_known.constEnd()) {
        password = *known;
        return State::Known;
    }
    if (m_none.contains(actionID))
        return State::None;
    // The identifier being read has already left the queue, so both places are checked; otherwise
    // a second call during the read would ask the keychain twice.
    if (m_asking == actionID || m_queue.contains(actionID))
        return State::Awaited;
    m_queue.append(actionID);
    // Started on the context's thread, whichever thread asks: the keychain's jobs need its event loop.
    if (m_asking.isEmpty() && m_context)
        QMetaObject::invokeMethod(
            m_context, [this] { askNext(); }, Qt::QueuedConnection);
    return State::Awaited;
}

void ActionPasswordReads::askAgain(const QString& actionID)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_known.contains(actionID))
            return;
        m_none.remove(actionID);
    }
    // find locks the mutex itself and QMutex is not recursive, so the block above has to end
    // first.
    QString unused;
    find(actionID, unused);
}

void ActionPasswordReads::remember(const QString& actionID, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    m_known.insert(actionID, password);
    m_none.remove(actionID);
}

bool ActionPasswordReads::isRemembered(const QString& actionID, const QString& password) const
{
    QMutexLocker lock(&m_mutex);
    const auto known = m_known.constFind(actionID);
    return known != m_known.constEnd() && *known == password;
}

void ActionPasswordReads::forget(const QString& actionID)
{
    QMutexLocker lock(&m_mutex);
    m_known.remove(actionID);
    m_none.remove(actionID);
    m_queue.removeAll(actionID);
}

void ActionPasswordReads::askNext()
{
    QString actionID;
    {
        QMutexLocker lock(&m_mutex);
        // Two finds in quick succession can both post this call: the first takes A, the second
        // returns here while A is being read, and take goes on to B.
        if (!m_asking.isEmpty() || m_queue.isEmpty() || !m_context)
            return;
        m_asking = m_queue.takeFirst();
        actionID = m_asking;
    }
    m_store.readPasswordLater(
        actionID, m_context, [this, actionID](const KeychainStore::Result& result) { take(actionID, result); });
}

void ActionPasswordReads::take(const QString& actionID, const KeychainStore::Result& result)
{
    bool given = false;
    {
        QMutexLocker lock(&m_mutex);
        m_asking.clear();
        if (result.ok()) {
            // What was written meanwhile is what the keychain holds now.
            given = !m_known.contains(actionID);
            if (given)
                m_known.insert(actionID, result.text);
        } else if (result.status == KeychainStore::Status::NotFound) {
            if (!m_known.contains(actionID))
                m_none.insert(actionID);
        } else {
            // Refused (the keystore's own line says why): the keys behind it ask again when they want their password.
            m_queue.clear();
        }
    }
    if (given && m_answered)
        m_answered(actionID, result.text);
    // After a refusal the queue is empty, so this call returns without asking.
    askNext();
}
