/*
 * Routes each value by its key: plain keys go to a settings group, the rest to the keychain.
 * Reads, delayed reads and writes share that one test, so a value is looked up where it was
 * written. The group key is part of both addresses, so changing it makes earlier values
 * unreachable.
 */
#include "platform/oauth/o0settingsstore.h"

#include <QSettings>
#include <QTimer>

O0SettingsStore::O0SettingsStore(const QString& keychainService, const QStringList& formerServices, QObject* parent)
    : O0AbstractStore(parent)
    , m_keychain(keychainService, KeychainStore::kDefaultTimeoutMs, formerServices)
{ }

bool O0SettingsStore::isPlainKey(const QString& key)
{
    return key == QLatin1String("linked") || key == QLatin1String("expires");
}

QString O0SettingsStore::value(const QString& key, const QString& defaultValue)
{
    if (isPlainKey(key)) {
        QSettings settings;
        settings.beginGroup(m_groupKey);
        return settings.value(key, defaultValue).toString();
    }
    // Any failed read, not just a missing entry, yields the default here; valueLater() tells the
    // two apart.
    const KeychainStore::Result result = m_keychain.read(entryName(key));
    return result.ok() ? result.text : defaultValue;
}

void O0SettingsStore::valueLater(const QString& key, QObject* context, Answer answer)
{
    if (isPlainKey(key)) {
        const QString value = this->value(key);
        // Answers on a later turn of the event loop, as a delayed read should, and not at all once
        // context is destroyed.
        QTimer::singleShot(0, context, [answer, value] { answer(true, value); });
        return;
    }
    // A missing entry counts as a successful read of empty text.
    m_keychain.readLater(entryName(key), context, [answer](const KeychainStore::Result& result) {
        answer(result.ok() || result.status == KeychainStore::Status::NotFound, result.ok() ? result.text : QString());
    });
}

bool O0SettingsStore::setValue(const QString& key, const QString& value)
{
    if (isPlainKey(key)) {
        QSettings settings;
        settings.beginGroup(m_groupKey);
        if (value.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, value);
        // Writes the change out now, so that status() covers this write.
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
    if (value.isEmpty()) {
        // Removing an entry that does not exist succeeds: the wanted state is already reached.
        const KeychainStore::Status status = m_keychain.remove(entryName(key)).status;
        return status == KeychainStore::Status::Ok || status == KeychainStore::Status::NotFound;
    }
    return m_keychain.write(entryName(key), value).ok();
}
