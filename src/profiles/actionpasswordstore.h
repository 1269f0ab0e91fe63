#pragma once

#include "platform/keychain/keychainstore.h"

#include <QString>

class QObject;

// The passwords of the password actions, kept in the keychain under the action identifier so that no profile
// manifest (and no exported scene) carries them.
class ActionPasswordStore
{
public:
    // The service the desktop's password manager lists the passwords under.
    static QString keychainService() { return QStringLiteral("Vantor key passwords"); }

    ActionPasswordStore();

    bool writePassword(const QString& actionID, const QString& password);
    // Asks without waiting (see KeychainStore::readLater): answer gets the keychain's answer on the thread of
    // context, however late.
    void readPasswordLater(const QString& actionID, QObject* context, KeychainStore::Answer answer) const;
    void deletePassword(const QString& actionID);

private:
    KeychainStore m_keychain;
};
