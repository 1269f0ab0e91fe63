#pragma once

#include "platform/keychain/keychainstore.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ActionPasswordStore;
class QObject;

// The passwords of the password actions as far as the keychain has given them, and the reads still waiting for it.
// Nothing here waits: a locked keychain may sit behind its unlock prompt for as long as the user takes, and loading a
// scene must not wait for that. The reads go one at a time, as the keychain answers them anyway; when the keychain
// refuses one (access denied, no keychain, a failure), the others queued behind it are not asked now, so a user who
// turned the unlock prompt away does not get it again once per key; a key that then wants its password asks again.
//
// A password known here (given by the keychain or written to it) is never replaced by a late answer.
//
// Safe to call from any thread; the reads are started and answered on the thread of the context.
class ActionPasswordReads
{
public:
    enum class State
    {
        Known,
        // Asked, and the keychain has not answered yet.
        Awaited,
        // The keychain holds none for the action.
        None,
    };

    // Called on the context's thread, outside this object's lock, for every password the keychain gave.
    using Answered = std::function<void(const QString& actionID, const QString& password)>;

    ActionPasswordReads(const ActionPasswordStore& store, QObject* context, Answered answered);

    // The password when known, else asks the keychain for it (once) and says it is awaited.
    State find(const QString& actionID, QString& password);
    // Asks the keychain again for a password it said it has none of: an unlock prompt turned away answers so too.
    void askAgain(const QString& actionID);
    // What the keychain holds now, because it was just written.
    void remember(const QString& actionID, const QString& password);
    bool isRemembered(const QString& actionID, const QString& password) const;
    void forget(const QString& actionID);

private:
    void askNext();
    void take(const QString& actionID, const KeychainStore::Result& result);

    const ActionPasswordStore& m_store;
    QPointer<QObject> m_context;
    Answered m_answered;

    mutable QMutex m_mutex;
    QHash<QString, QString> m_known;
    QSet<QString> m_none;
    QStringList m_queue;
    // The one read the keychain is working on; empty while none is.
    QString m_asking;
};
