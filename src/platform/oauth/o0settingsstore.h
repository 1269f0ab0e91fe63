#pragma once

#include "platform/keychain/keychainstore.h"
#include "platform/oauth/o0abstractstore.h"

// The token store of an OAuth flow. Only what is no secret (the linked flag and the expiry time) goes into the
// application's default per-user settings, under the group key; every other value, the tokens above all, is an entry
// "<group>/<key>" of the keychain service given at construction, never a settings value. The keychain is asked only
// when a secret is read or written, so a flow that was never linked never touches it.
class O0SettingsStore : public O0AbstractStore
{
    Q_OBJECT

public:
    // formerServices: where earlier versions kept the secrets (KeychainStore).
    explicit O0SettingsStore(
        const QString& keychainService, const QStringList& formerServices = {}, QObject* parent = nullptr);

    void setGroupKey(const QString& groupKey) { m_groupKey = groupKey; }
    QString groupKey() const { return m_groupKey; }

    QString value(const QString& key, const QString& defaultValue = QString()) override;
    bool setValue(const QString& key, const QString& value) override;
    void valueLater(const QString& key, QObject* context, Answer answer) override;

    // The keys kept in the settings in plain text.
    static bool isPlainKey(const QString& key);

private:
    QString entryName(const QString& key) const { return m_groupKey + QLatin1Char('/') + key; }

    KeychainStore m_keychain;
    QString m_groupKey;
};
