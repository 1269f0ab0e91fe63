/*
 * Forwards each password operation to one KeychainStore with the action identifier as the key; a
 * write is reduced to success or failure, and a removal tells the caller nothing of its outcome.
 */
#include "profiles/actionpasswordstore.h"

ActionPasswordStore::ActionPasswordStore()
    : m_keychain(
        keychainService(), KeychainStore::kDefaultTimeoutMs, {QStringLiteral("com.corvel.vantor.actionpassword")})
{ }

bool ActionPasswordStore::writePassword(const QString& actionID, const QString& password)
{
    return m_keychain.write(actionID, password).ok();
}

void ActionPasswordStore::readPasswordLater(
    const QString& actionID, QObject* context, KeychainStore::Answer answer) const
{
    m_keychain.readLater(actionID, context, std::move(answer));
}

void ActionPasswordStore::deletePassword(const QString& actionID)
{
    m_keychain.remove(actionID);
}
