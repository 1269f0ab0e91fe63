#pragma once

#include "support/loopbackhttpserver.h"

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>

namespace vt::test {

// The store's content server on loopback: "/catalogue.json" lists the items added, each with its download address
// and the SHA-256 of the file served there, and "/files/<file name>" serves the files.
class StoreContentServer : public QObject
{
    Q_OBJECT

public:
    explicit StoreContentServer(QObject* parent = nullptr);

    bool start();
    QUrl catalogueUrl() const;
    LoopbackHttpServer& http() { return m_http; }

    // Adds an item of that category ("plugins", "icons", "sounds") and returns its download address. The catalogue
    // lists `listedBytes`' digest, which differs from the served file's when a test tampers with the download.
    QString addItem(const QString& category, const QString& title, const QString& fileName, const QByteArray& bytes,
        const QByteArray& listedBytes = QByteArray());
    QJsonArray items() const { return m_items; }

    static QString sha256(const QByteArray& bytes);

private:
    void publish();

    LoopbackHttpServer m_http;
    QJsonArray m_items;
};

// A zip archive holding these files (names relative to the archive's top, "/" separated, "../" allowed).
QByteArray zipArchive(const QList<QPair<QString, QByteArray>>& files);

} // namespace vt::test
