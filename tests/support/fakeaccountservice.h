#pragma once

#include "support/loopbackhttpserver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace vt::test {

// The account service on loopback: "/interface/user/info" answers the account information, "/interface/client/order/
// product" the user's plugins and icon packs, and "/files/<name>" serves the archives added. Each answer is
// {"code": code, "data": data}. pointSettingsAtIt() makes the application's settings name this service and let the
// network probe succeed.
class FakeAccountService : public QObject
{
public:
    explicit FakeAccountService(QObject* parent = nullptr);

    bool start();
    QString siteUrl() const;
    void pointSettingsAtIt() const;
    LoopbackHttpServer& http() { return m_http; }

    void setUserInfo(int code, const QJsonObject& data);
    void setProducts(int code, const QJsonArray& plugins, const QJsonArray& icons = {});
    // Serves the bytes and returns an item object listing them: "id", "name", "version", "download" and the bytes'
    // "sha256" (that of `listedBytes` when given, for a tampered download).
    QJsonObject addItem(const QString& id, const QString& name, const QString& version, const QString& fileName,
        const QByteArray& bytes, const QByteArray& listedBytes = QByteArray());

    int requestCount(const QString& interfacePath) const;

    static LoopbackHttpServer::Response answer(int code, const QJsonObject& data);

private:
    LoopbackHttpServer m_http;
};

} // namespace vt::test
