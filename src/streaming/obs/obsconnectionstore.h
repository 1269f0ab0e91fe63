#pragma once

#include "platform/keychain/keychainstore.h"

#include <QJsonObject>
#include <QString>

// The stored OBS Studio connection: address, port and the automatic-connection flag in the table OBSServerInfo of
// the cache database, the password in the keychain only. The table keeps a single row, replaced at each store; a
// password that an older version left in the table is moved into the keychain and blanked in every row.
class OBSConnectionStore
{
public:
    static QString keychainKey();

    OBSConnectionStore(QString databasePath, KeychainStore keychain);

    void createTable() const;
    // The most recently stored row keyed by column name, empty when there is none or the table cannot be read.
    QJsonObject readRow() const;
    // Replaces the table's rows by one row of the connection with an empty password; true when it was written.
    bool writeRow(const QJsonObject& connection) const;

    // The keychain item's object; empty when it cannot be read (logged) or holds no object.
    QJsonObject readKeychain(KeychainStore::Status* status = nullptr) const;
    bool writeKeychain(const QJsonObject& object) const;

    // The row with the keychain's password; moves a clear-text password of the table into the keychain. The keychain
    // is not asked when nothing was ever stored. keychainAnswered tells whether the keychain gave an answer.
    QJsonObject load(bool* keychainAnswered = nullptr) const;
    // writeRow, then the password into the keychain (also when the row could not be written); the row's result.
    bool store(const QJsonObject& connection) const;

private:
    void movePasswordToKeychain(const QString& password) const;
    bool blankStoredPasswords() const;

    QString m_databasePath;
    KeychainStore m_keychain;
};
