/*
 * Wraps a code and a data object in JSON and hands them to the loopback HTTP server as the answers
 * for fixed paths. start() has to come first, because it brings up the port that siteUrl() reads
 * and gives both interfaces their initial answers. Tests then set answers or add archives, and
 * count afterwards what was requested.
 */
#include "support/fakeaccountservice.h"

#include "profiles/utilities.h"
#include "support/storecontentserver.h"

#include <QJsonDocument>
#include <QSettings>

namespace vt::test {

FakeAccountService::FakeAccountService(QObject* parent)
    : QObject(parent)
{ }

bool FakeAccountService::start()
{
    if (!m_http.start())
        return false;
    // Both interfaces begin with code 401 and empty data, so calls that set other answers belong
    // after start().
    setUserInfo(401, {});
    setProducts(401, {});
    return true;
}

QString FakeAccountService::siteUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_http.port());
}

void FakeAccountService::pointSettingsAtIt() const
{
    // QSettings writes its changes out at the latest when it is destroyed, here at the end of the
    // method.
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Account/siteUrl"), siteUrl());
    settings.setValue(QStringLiteral("Network/probeHost"), QStringLiteral("localhost"));
}

LoopbackHttpServer::Response FakeAccountService::answer(int code, const QJsonObject& data)
{
    // The code goes into the body alone. The response's own HTTP status keeps its default, so a
    // 401 here is not an HTTP 401.
    LoopbackHttpServer::Response response;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    response.body
        = QJsonDocument(QJsonObject {{QStringLiteral("code"), code}, {QStringLiteral("data"), data}}).toJson();
    return response;
}

void FakeAccountService::setUserInfo(int code, const QJsonObject& data)
{
    // The lambda holds copies and builds the response anew for each request, so later changes to
    // the caller's object don't show.
    m_http.handle(QStringLiteral("/interface/user/info"), [code, data](const auto&) { return answer(code, data); });
}

void FakeAccountService::setProducts(int code, const QJsonArray& plugins, const QJsonArray& icons)
{
    const QJsonObject data {{QStringLiteral("plugins"), plugins}, {QStringLiteral("icons"), icons}};
    m_http.handle(
        QStringLiteral("/interface/client/order/product"), [code, data](const auto&) { return answer(code, data); });
}

QJsonObject FakeAccountService::addItem(const QString& id, const QString& name, const QString& version,
    const QString& fileName, const QByteArray& bytes, const QByteArray& listedBytes)
{
    const QString path = QStringLiteral("/files/") + fileName;
    m_http.serve(path, bytes);
    // An empty listedBytes means the hash of the served bytes, so the hash of empty content can't
    // be listed for a non-empty file.
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("version"), version},
        {QStringLiteral("download"), m_http.url(path).toString()},
        {QStringLiteral("sha256"), StoreContentServer::sha256(listedBytes.isEmpty() ? bytes : listedBytes)}};
}

int FakeAccountService::requestCount(const QString& interfacePath) const
{
    int count = 0;
    // The whole path must match: "/user/info" counts requests for "/interface/user/info" and none
    // below it.
    for (const LoopbackHttpServer::Request& request : m_http.requests())
        count += request.path == QStringLiteral("/interface") + interfacePath ? 1 : 0;
    return count;
}

} // namespace vt::test
