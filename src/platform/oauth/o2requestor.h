#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

class O2;
class QNetworkAccessManager;

// Sends one request with the flow's current access token and reports it once through finished(). The token travels
// in the "Authorization" header only, never in the address. An answer with HTTP 401 makes the flow refresh the token
// and the request go once more; when the repeat is refused too, the request finishes with
// QNetworkReply::AuthenticationRequiredError, and a refresh that failed finishes it with the refresh's error. A
// request whose answer is not complete within its time-out finishes with QNetworkReply::TimeoutError.
class O2Requestor : public QObject
{
    Q_OBJECT

public:
    O2Requestor(QNetworkAccessManager* manager, O2* authenticator, QObject* parent = nullptr);

    // "%1" stands for the token; "Bearer %1" unless set.
    void setAccessTokenInAuthenticationHTTPHeaderFormat(const QString& format) { m_headerFormat = format; }

    // Each returns the request's id, unique in the process (one counter for every requestor, from 0). A requestor
    // carries one request at a time: a call while one is in flight finishes that one as cancelled first.
    int get(const QNetworkRequest& request, int timeoutMs);
    int post(const QNetworkRequest& request, const QByteArray& data, int timeoutMs);

Q_SIGNALS:
    void finished(int requestId, QNetworkReply::NetworkError error, const QByteArray& replyData);

private:
    int start(const QNetworkRequest& request, const QByteArray& verb, const QByteArray& data, int timeoutMs);
    void send();
    void onReplyFinished(QNetworkReply* reply);
    void onTimeout();
    void dropReply();
    void onRefreshFinished(QNetworkReply::NetworkError error);
    void finish(QNetworkReply::NetworkError error, const QByteArray& data);

    QNetworkAccessManager* m_manager;
    QPointer<O2> m_authenticator;
    QString m_headerFormat = QStringLiteral("Bearer %1");
    QNetworkRequest m_request;
    QByteArray m_verb;
    QByteArray m_data;
    int m_id = -1;
    bool m_repeated = false;
    bool m_waitingForRefresh = false;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timeout;
};
