#include "online/vthttprequest.h"

#include "online/accountsite.h"

#include <QNetworkRequest>
#include <QUrl>

VTHttpRequest::VTHttpRequest(QObject* parent)
    : QObject(parent)
{ }

VTHttpRequest::~VTHttpRequest()
{
    // The reply belongs to the manager, which goes with this object; its signals must not reach the handlers first.
    if (m_reply)
        m_reply->disconnect(this);
}

void VTHttpRequest::getHttpRequest(const QString& interfaceAddress)
{
    send(Method::Get, nullptr, interfaceAddress);
}

void VTHttpRequest::getHttpRequest(const QString& token, const QString& interfaceAddress)
{
    send(Method::Get, &token, interfaceAddress);
}

void VTHttpRequest::postHttpRequest(
    const QString& token, const QString& interfaceAddress, const QString& requestType, const QString& protuctID)
{
    m_requestType = requestType;
    m_productID = protuctID;
    send(Method::Post, &token, interfaceAddress);
}

void VTHttpRequest::send(Method method, const QString* token, const QString& interfaceAddress)
{
    m_interfaceAddress = interfaceAddress;
    QNetworkRequest request;
    if (token) {
        // The service takes the token as it stands, with no scheme word before it. An empty token is still sent, as
        // empty headers; a null value would drop them.
        QByteArray value = token->toUtf8();
        if (value.isNull())
            value = QByteArray("", 0);
        request.setRawHeader("Authorization", value);
        request.setRawHeader("satoken", value);
    }
    request.setRawHeader("Content-Type", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setUrl(QUrl(AccountSite::interfaceBase() + interfaceAddress));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Without it a server that accepts the connection and never answers would keep the request pending for ever.
    request.setTransferTimeout(m_transferTimeoutMs);
    m_reply = method == Method::Get ? m_manager.get(request) : m_manager.post(request, QByteArray());
    connect(m_reply, &QNetworkReply::errorOccurred, this, &VTHttpRequest::onReplyError);
    connect(m_reply, &QNetworkReply::finished, this, &VTHttpRequest::onReplyFinished);
}

void VTHttpRequest::onReplyError(QNetworkReply::NetworkError error)
{
    Q_EMIT onHttpRequestReturnError(m_interfaceAddress, error, m_reply ? m_reply->errorString() : QString());
}

void VTHttpRequest::onReplyFinished()
{
    QString body;
    if (m_reply) {
        body = QString::fromUtf8(m_reply->readAll());
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    Q_EMIT onHttpRequestReturn(m_interfaceAddress, m_requestType, m_productID, body);
}
