#include "profiles/actionpasswordstore.h"

ActionPasswordStore::ActionPasswordStore()
    : m_keychain(
        keychainService(), KeychainStore::kDefaultTimeoutMs, {QStringLiteral("com.corvel.vantor.actionpassword")})
{ }

bool ActionPasswordStore::writePassword(const QString& actionID, const QString& password)
{
    return m_keychain.write(actionID, password).ok();
}

bool ActionPasswordStore::readPassword(const QString& actionID, QString& password)
{
    const KeychainStore::Result result = m_keychain.read(actionID);
    if (!result.ok())
        return false;
    password = result.text;
    return true;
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
