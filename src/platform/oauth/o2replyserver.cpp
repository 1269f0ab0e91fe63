/*
 * Serves both halves of a sign-in: the loopback listener that takes the browser's redirect, and
 * the check of what the token endpoint answers. A token answer ends in exactly one signal, either
 * tokensReceived or tokenRequestFailed, so the flow waiting on it always learns the outcome.
 */
#include "platform/oauth/o2replyserver.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

O2ReplyServer::O2ReplyServer(QObject* parent)
    : QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, parent)
{
    // The base class starts listening as it is made; a sign-in opens the port it needs.
    close();
    // Kept because answerRedirect() overwrites the callback text, and a refused redirect may be
    // followed by the right one.
    m_acceptedText = callbackText();
}

void O2ReplyServer::answerRedirect(bool accepted)
{
    setCallbackText(accepted ? m_acceptedText
                             : QStringLiteral("This page is not the sign-in the application is waiting for, so nobody "
                                              "was signed in. Close it and sign in from the application."));
}

bool O2ReplyServer::listenOnLoopback(int port)
{
    // A listener that is already open cannot listen again, so a repeated sign-in closes it first.
    if (isListening())
        close();
    if (!listen(QHostAddress(QHostAddress::LocalHost), quint16(port)))
        return false;
    // With port 0 the system picks the port, so the real one is read back. It is remembered beyond
    // close(), because the code exchange must name the same redirect address as the authorisation
    // request.
    m_port = this->port();
    return true;
}

QString O2ReplyServer::callback() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void O2ReplyServer::networkReplyFinished(QNetworkReply* reply)
{
    // Stays 0 when no HTTP answer came, as after a lost connection.
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // A body that is not a JSON object gives an empty object, so the lookups below find nothing
    // instead of failing.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    // The provider's error code ("invalid_grant") says why without repeating anything that was sent.
    const QString errorCode = answer.value(QLatin1String("error")).toString();
    if (reply->error() != QNetworkReply::NoError) {
        const QString reason = errorCode.isEmpty() ? reply->errorString() : errorCode;
        Q_EMIT tokenRequestFailed(reply->error(), httpStatus, reason);
        return;
    }
    // An error code in the body counts as a failure even when the HTTP request itself succeeded.
    if (!errorCode.isEmpty()) {
        Q_EMIT tokenRequestFailed(QNetworkReply::UnknownContentError, httpStatus, errorCode);
        return;
    }
    if (answer.value(QLatin1String("access_token")).toString().isEmpty()) {
        Q_EMIT tokenRequestFailed(
            QNetworkReply::UnknownContentError, httpStatus, QStringLiteral("the answer holds no access token"));
        return;
    }
    Q_EMIT tokensReceived(answer.toVariantMap());
}
