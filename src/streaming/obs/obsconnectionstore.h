#pragma once

#include "platform/keychain/keychainstore.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The stored OBS Studio connection: address, port and the automatic-connection flag in the table OBSServerInfo of
// the cache database, the password in the keychain only. The table keeps a single row, replaced at each store; a
// password that an older version left in the table is moved into the keychain and blanked in every row.
class OBSConnectionStore
{
public:
    // What the keychain said of the stored password.
    struct PasswordAnswer
    {
        bool answered = false; // it answered, with the password or with "none stored"
        bool found = false;
        QString password;
    };

    static QString keychainKey();
    // The service the desktop's password manager lists the password under, and the one earlier versions used.
    static QString keychainService() { return QStringLiteral("Vantor OBS Studio password"); }
    static QStringList formerKeychainServices();

    OBSConnectionStore(QString databasePath, KeychainStore keychain);

    // How long the keychain is given before the start goes on without its answer.
    int keychainTimeoutMs() const { return m_keychain.timeoutMs(); }

    void createTable() const;
    // The most recently stored row keyed by column name, empty when there is none or the table cannot be read.
    QJsonObject readRow() const;
    // Replaces the table's rows by one row of the connection with an empty password; true when it was written.
    bool writeRow(const QJsonObject& connection) const;

    // The keychain item's object; empty when it cannot be read (logged) or holds no object.
    QJsonObject readKeychain(KeychainStore::Status* status = nullptr) const;
    bool writeKeychain(const QJsonObject& object) const;

    // Asks the keychain for the password of the stored row without waiting (a locked keychain may wait for its
    // password prompt for as long as the user takes); answer gets what it says whenever it says it. Once it has
    // answered, a clear-text password of the table is moved into it. Nothing is asked, and answer is never called,
    // when no row is stored: false.
    bool loadPassword(
        const QJsonObject& row, QObject* context, std::function<void(const PasswordAnswer&)> answer) const;
    // writeRow, then, with withPassword, the password into the keychain (also when the row could not be written); the
    // row's result. Without withPassword the keychain keeps what it holds: the password is not known yet.
    bool store(const QJsonObject& connection, bool withPassword = true) const;

private:
    void movePasswordToKeychain(const QString& password) const;
    bool blankStoredPasswords() const;

    QString m_databasePath;
    KeychainStore m_keychain;
};
