/*
 * Keeps the OBS Studio connection in two places: host, port and flag in an SQLite table, the
 * password as a JSON object in the keychain. store writes both, while readRow followed by
 * loadPassword brings them back, the password arriving later through a callback. That callback
 * also clears up a password still found in the table, moving it to the keychain or blanking it
 * when the keychain already has one. Failures are logged and reported as empty or false results.
 */
#include "streaming/obs/obsconnectionstore.h"

#include "platform/sql/qtsqlite.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

// These names are both the table's columns and the JSON members of a connection; kPassword is also
// the member name inside the keychain item. Changing one breaks the reading of stored data.
const QString kHost = QStringLiteral("ServerHost");
const QString kPort = QStringLiteral("ServerPort");
const QString kPassword = QStringLiteral("ServerPassword");
const QString kAvailable = QStringLiteral("ConnectionAvailable");

} // namespace

QString OBSConnectionStore::keychainKey()
{
    return QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin");
}

OBSConnectionStore::OBSConnectionStore(QString databasePath, KeychainStore keychain)
    : m_databasePath(std::move(databasePath))
    , m_keychain(std::move(keychain))
{ }

void OBSConnectionStore::createTable() const
{
    QtSQLite database;
    if (!database.execute(m_databasePath,
            QStringLiteral("CREATE TABLE IF NOT EXISTS OBSServerInfo(ServerHost TEXT, ServerPort INTEGER, "
                           "ServerPassword TEXT, ConnectionAvailable INTEGER);"))) {
        qWarning().noquote() << QStringLiteral("Cannot create the table OBSServerInfo: %1").arg(database.lastError());
    }
}

// An empty object stands for a failed read as well as for an empty table; only the log tells them
// apart.
QJsonObject OBSConnectionStore::readRow() const
{
    QtSQLite database;
    bool ok = false;
    const QJsonArray rows = database.selectRows(m_databasePath, QStringLiteral("SELECT * FROM OBSServerInfo"), {}, &ok);
    if (!ok) {
        qWarning().noquote() << QStringLiteral("Cannot read the table OBSServerInfo: %1").arg(database.lastError());
        return {};
    }
    return rows.isEmpty() ? QJsonObject() : rows.last().toObject();
}

bool OBSConnectionStore::writeRow(const QJsonObject& connection) const
{
    // The port is cut to 16 bits: 4455 stays 4455, while 70000 becomes 70000 - 65536 = 4464, and a
    // value that is not a number gives 0. The password column gets QString() whatever the
    // connection carries.
    const QVariantList values {connection.value(kHost).toString(), int(quint16(connection.value(kPort).toInt(0))),
        QString(), connection.value(kAvailable).toInt(0)};
    QtSQLite database;
    const bool written = database.executeAll(m_databasePath,
        {{QStringLiteral("DELETE FROM OBSServerInfo"), {}},
            {QStringLiteral("INSERT INTO OBSServerInfo(ServerHost, ServerPort, ServerPassword, ConnectionAvailable) "
                            "VALUES(?, ?, ?, ?)"),
                values}});
    if (!written)
        qWarning().noquote() << QStringLiteral("Cannot store the OBS Studio connection: %1").arg(database.lastError());
    return written;
}

QJsonObject OBSConnectionStore::readKeychain(KeychainStore::Status* status) const
{
    const KeychainStore::Result result = m_keychain.read(keychainKey());
    // The status is handed out before the failure check, so a caller that gets an empty object can
    // still tell a missing item from a failed read.
    if (status)
        *status = result.status;
    if (!result.ok()) {
        qCritical().noquote() << QStringLiteral("Read obs studio global settings failed: %1").arg(result.errorText);
        return {};
    }
    return QJsonDocument::fromJson(result.text.toUtf8()).object();
}

bool OBSConnectionStore::writeKeychain(const QJsonObject& object) const
{
    const KeychainStore::Result result
        = m_keychain.write(keychainKey(), QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    if (!result.ok()) {
        qCritical().noquote() << QStringLiteral("Write obs studio global settings failed: %1").arg(result.errorText);
        return false;
    }
    return true;
}

QStringList OBSConnectionStore::formerKeychainServices()
{
    return {QStringLiteral("ulloxwuv.syzelk.ebxhypx.jyl")};
}

// The row must come from readRow, since its password column decides whether anything has to be
// moved. If the keychain holds "new" and the row "old", the answer is "new" and the table is
// blanked.
bool OBSConnectionStore::loadPassword(
    const QJsonObject& row, QObject* context, std::function<void(const PasswordAnswer&)> answer) const
{
    if (row.isEmpty())
        return false;
    const QString clearPassword = row.value(kPassword).toString();
    // The callback captures a copy, because the keychain may answer after this object has gone.
    const OBSConnectionStore store = *this;
    m_keychain.readLater(keychainKey(), context, [store, clearPassword, answer](const KeychainStore::Result& result) {
        PasswordAnswer said;
        // A missing item counts as an answer, so said.answered can be true with said.found false;
        // any other failure leaves both false.
        said.answered = result.ok() || result.status == KeychainStore::Status::NotFound;
        if (!said.answered)
            qCritical().noquote() << QStringLiteral("Read obs studio global settings failed: %1").arg(result.errorText);
        const QJsonObject secrets = QJsonDocument::fromJson(result.text.toUtf8()).object();
        if (result.ok() && secrets.contains(kPassword)) {
            said.found = true;
            said.password = secrets.value(kPassword).toString();
            if (!clearPassword.isEmpty())
                store.blankStoredPasswords();
        } else if (said.answered && !clearPassword.isEmpty()) {
            // Only a keychain that answered "nothing there" is written: one that did not answer may hold a newer one.
            store.movePasswordToKeychain(clearPassword);
        }
        // The callback runs after the clean-up, whatever its outcome. A password moved from the
        // table is not reported as found; the caller still has it in the row it passed.
        answer(said);
    });
    return true;
}

// A connection without a password member would write an empty password, so withPassword must be
// false while the password is unknown. A failed keychain write is only logged.
bool OBSConnectionStore::store(const QJsonObject& connection, bool withPassword) const
{
    const bool written = writeRow(connection);
    if (withPassword)
        writeKeychain(QJsonObject {{kPassword, connection.value(kPassword).toString()}});
    return written;
}

// The keychain is written before the table is blanked, so the password is never absent from both.
// If only the blanking fails, the next loadPassword finds the keychain's password and blanks the
// table again.
void OBSConnectionStore::movePasswordToKeychain(const QString& password) const
{
    if (!writeKeychain(QJsonObject {{kPassword, password}})) {
        qWarning().noquote() << QStringLiteral(
            "The OBS Studio password stays in the table OBSServerInfo until the keychain can take it");
        return;
    }
    if (blankStoredPasswords())
        qInfo().noquote() << QStringLiteral(
            "Moved the OBS Studio password from the table OBSServerInfo to the keychain");
}

// Without a WHERE clause the update reaches every row, not just the last one that readRow returns.
bool OBSConnectionStore::blankStoredPasswords() const
{
    QtSQLite database;
    if (database.execute(m_databasePath, QStringLiteral("UPDATE OBSServerInfo SET ServerPassword = ''")))
        return true;
    qWarning().noquote()
        << QStringLiteral("Cannot blank the passwords of the table OBSServerInfo: %1").arg(database.lastError());
    return false;
}
