/*
 * Carries one request at a time from start() through send() to finish(), with at most one detour
 * through a token refresh. The request, verb and body are stored so that send() can build the same
 * request again with the new token. An id of -1 means idle, and every outcome passes through
 * finish(), which resets the state before it reports.
 */
#include "platform/oauth/o2requestor.h"

#include "platform/oauth/o2.h"

#include <QAtomicInt>
#include <QNetworkAccessManager>

namespace {

// Fetch-and-add returns the old value, so the first request gets id 0 and -1 stays free for
// "idle".
QAtomicInt s_nextRequestId {0};

} // namespace

O2Requestor::O2Requestor(QNetworkAccessManager* manager, O2* authenticator, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_authenticator(authenticator)
{
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &O2Requestor::onTimeout);
    if (m_authenticator)
        connect(m_authenticator, &O2::refreshFinished, this, &O2Requestor::onRefreshFinished);
}

int O2Requestor::get(const QNetworkRequest& request, int timeoutMs)
{
    return start(request, QByteArrayLiteral("GET"), QByteArray(), timeoutMs);
}

int O2Requestor::post(const QNetworkRequest& request, const QByteArray& data, int timeoutMs)
{
    return start(request, QByteArrayLiteral("POST"), data, timeoutMs);
}

int O2Requestor::start(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& data, int timeoutMs)
{
    if (m_id >= 0) {
        dropReply();
        finish(QNetworkReply::OperationCanceledError, QByteArray());
    }
    m_id = s_nextRequestId.fetchAndAddOrdered(1);
    m_request = request;
    m_verb = verb;
    m_data = data;
    m_repeated = false;
    m_timeout.setInterval(timeoutMs);
    send();
    return m_id;
}

void O2Requestor::send()
{
    if (!m_authenticator) {
        // Reported on the next turn, so the caller has its id before the answer.
        QMetaObject::invokeMethod(
            this, [this] { finish(QNetworkReply::AuthenticationRequiredError, QByteArray()); }, Qt::QueuedConnection);
        return;
    }
    // Works on a copy, so the stored request stays without a token and a repeat reads the current
    // one.
    QNetworkRequest request = m_request;
    request.setRawHeader(QByteArrayLiteral("Authorization"), m_headerFormat.arg(m_authenticator->token()).toUtf8());
    QNetworkReply* reply = m_manager->sendCustomRequest(request, m_verb, m_data);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    // Each sending gets the full time-out; the timer does not run during a refresh.
    m_timeout.start();
}

void O2Requestor::onReplyFinished(QNetworkReply* reply)
{
    // Ignores a reply that has been replaced or dropped.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    m_timeout.stop();
    reply->deleteLater();
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (httpStatus == 401 && !m_repeated && m_authenticator) {
        m_repeated = true;
        // Set before refresh(), which can emit refreshFinished() before it returns, for instance
        // when there is no refresh token.
        m_waitingForRefresh = true;
        m_authenticator->refresh();
        return;
    }
    finish(reply->error(), reply->readAll());
}

void O2Requestor::onTimeout()
{
    dropReply();
    finish(QNetworkReply::TimeoutError, QByteArray());
}

void O2Requestor::dropReply()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // abort() emits finished() at once, so the connection is cut first; otherwise the dropped
    // reply would still reach this object.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void O2Requestor::onRefreshFinished(QNetworkReply::NetworkError error)
{
    // Each requestor of the flow hears this signal, also for refreshes it did not ask for; only
    // one that waits may react.
    if (!m_waitingForRefresh)
        return;
    m_waitingForRefresh = false;
    if (error != QNetworkReply::NoError) {
        finish(error, QByteArray());
        return;
    }
    send();
}

void O2Requestor::finish(QNetworkReply::NetworkError error, const QByteArray& data)
{
    // The id is copied and cleared before the signal, so a receiver can start the next request
    // from its slot without cancelling this one again.
    const int id = m_id;
    m_id = -1;
    m_waitingForRefresh = false;
    m_timeout.stop();
    Q_EMIT finished(id, error, data);
}
