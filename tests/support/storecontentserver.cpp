/*
 * Serves a store catalogue and its files from memory over a loopback HTTP server. addItem() puts
 * up the file, appends its entry to the list and publishes the catalogue anew, so the next fetch
 * shows the item. zipArchive() stands apart and makes archive bytes that a test can hand to
 * addItem().
 */
#include "support/storecontentserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace vt::test {

StoreContentServer::StoreContentServer(QObject* parent)
    : QObject(parent)
{ }

bool StoreContentServer::start()
{
    // Makes an empty catalogue available even when no item has been added.
    publish();
    return m_http.start();
}

QUrl StoreContentServer::catalogueUrl() const
{
    return m_http.url(QStringLiteral("/catalogue.json"));
}

QString StoreContentServer::sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString StoreContentServer::addItem(const QString& category, const QString& title, const QString& fileName,
    const QByteArray& bytes, const QByteArray& listedBytes)
{
    const QString path = QStringLiteral("/files/") + fileName;
    m_http.serve(path, bytes);
    const QString url = m_http.url(path).toString();
    // Only a null array means "same as served": an empty but non-null one lists the digest of zero
    // bytes.
    m_items.append(QJsonObject {{QStringLiteral("category"), category}, {QStringLiteral("title"), title},
        {QStringLiteral("url"), url}, {QStringLiteral("sha256"), sha256(listedBytes.isNull() ? bytes : listedBytes)}});
    // The served catalogue is a rendered copy, so it must be made again after each change to the
    // list.
    publish();
    return url;
}

void StoreContentServer::publish()
{
    m_http.serve(QStringLiteral("/catalogue.json"),
        QJsonDocument(QJsonObject {{QStringLiteral("items"), m_items}}).toJson(QJsonDocument::Compact), false,
        "application/json");
}

// Gives an empty array when the archive or an entry cannot be opened.
QByteArray zipArchive(const QList<QPair<QString, QByteArray>>& files)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("archive.zip"));
    QuaZip zip(path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        return QByteArray();
    }
    for (const auto& [name, data] : files) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) {
            return QByteArray();
        }
        file.write(data);
        file.close();
    }
    // Closing writes the zip's central directory, so the file can be read back only after this.
    zip.close();
    QFile archive(path);
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

} // namespace vt::test
