/*
 * Keeps the account's token in the keychain and its other data in enveloped files under one
 * folder. The save functions go through writeAccountFile(), which creates the folder when needed,
 * and the readers build the same path with accountFilePath(). Download records are the one file
 * that is read, merged and written back whole; the others are simply replaced.
 */
#include "appcore/accountstorage.h"

#include "appcore/apppaths.h"
#include "appcore/packageenvelope.h"
#include "platform/keychain/keychainstore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString accountFilePath(const QString& fileName)
{
    return QDir::toNativeSeparators(AppPaths::getAppDataLocation() + QStringLiteral("/space/") + fileName);
}

bool writeAccountFile(const QString& fileName, const QByteArray& plain)
{
    const QString path = accountFilePath(fileName);
    // mkpath() also succeeds when the folder is already there, so this fails only if it cannot be
    // made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCritical() << "Cannot create the account folder for" << path;
        return false;
    }
    return PackageEnvelope::writeFile(path, plain);
}

// The account token is a secret: it lives in the keychain, never in a file.
KeychainStore accountKeychain()
{
    return KeychainStore(QStringLiteral("Vantor account"), KeychainStore::kDefaultTimeoutMs,
        {QStringLiteral("com.corvel.vantor.account")});
}
const QString tokenKey = QStringLiteral("token");
const QString userInfoFile = QStringLiteral("user.info");
const QString productInfoFile = QStringLiteral("user.products");
const QString downloadRecordsFile = QStringLiteral("download.records");

} // namespace

bool AccountStorage::saveUserToken(const QString& token)
{
    // An empty token is kept as no entry, which reads back empty.
    const KeychainStore::Result result
        = token.isEmpty() ? accountKeychain().remove(tokenKey) : accountKeychain().write(tokenKey, token);
    // Removing a token that was never stored counts as success, since the wanted state is reached.
    return result.ok() || (token.isEmpty() && result.status == KeychainStore::Status::NotFound);
}

QString AccountStorage::getUserToken()
{
    const KeychainStore::Result result = accountKeychain().read(tokenKey);
    // A failed read and a missing entry both come back empty, so the caller cannot tell them
    // apart.
    return result.ok() ? result.text : QString();
}

bool AccountStorage::saveLocalUserInfo(const QString& jsonText)
{
    return writeAccountFile(userInfoFile, jsonText.toUtf8());
}

QString AccountStorage::getLocalUserInfo()
{
    return QString::fromUtf8(PackageEnvelope::readFile(accountFilePath(userInfoFile)));
}

bool AccountStorage::saveLocalUserProductInfo(const QString& jsonText)
{
    return writeAccountFile(productInfoFile, jsonText.toUtf8());
}

bool AccountStorage::updateHistoricalDownloadRecords(const QString& category, const QJsonObject& item)
{
    static const QStringList categories = {QStringLiteral("icons"), QStringLiteral("music"), QStringLiteral("plugins"),
        QStringLiteral("profiles"), QStringLiteral("sounds")};
    // A category outside this list is refused before any file is touched.
    if (!categories.contains(category))
        return false;
    // Only a text counts as an identifier: a numeric "id" reads as empty here and the record is
    // refused.
    const QString id = item.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        qWarning() << "Download record without an \"id\" is not kept";
        return false;
    }
    const QString path = accountFilePath(downloadRecordsFile);
    QJsonObject records;
    // A file that does not exist yet is no error; the records then start as an empty object.
    if (QFileInfo::exists(path)) {
        const QJsonDocument stored = QJsonDocument::fromJson(PackageEnvelope::readFile(path));
        if (!stored.isObject()) {
            // Writing now would throw away every record the damaged file may still hold.
            qCritical() << "Download records in" << path << "cannot be read; the new record is not kept";
            return false;
        }
        records = stored.object();
    }
    QJsonArray items = records.value(category).toArray();
    bool merged = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject existing = items.at(i).toObject();
        if (existing.value(QStringLiteral("id")).toString() != id)
            continue;
        // New fields replace those of the same name and the others stay: {id: "a", size: 1, name:
        // "x"} merged with {id: "a", size: 2} gives size 2 and still name "x".
        for (auto it = item.begin(); it != item.end(); ++it)
            existing.insert(it.key(), it.value());
        // The object was a copy, so it has to be put back into the array, as the array is into the
        // records below.
        items[i] = existing;
        merged = true;
        break;
    }
    if (!merged)
        items.append(item);
    records.insert(category, items);
    return writeAccountFile(downloadRecordsFile, QJsonDocument(records).toJson(QJsonDocument::Compact));
}
