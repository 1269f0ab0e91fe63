#pragma once

#include <QNetworkReply>
#include <QOAuthHttpServerReplyHandler>

// The local end of a sign-in: listens on the loopback interface only, for the browser's redirect, and judges the
// answers of the token endpoint by their HTTP status and JSON. Closed at construction; a flow opens it for each
// sign-in and closes it when the redirect has arrived.
class O2ReplyServer : public QOAuthHttpServerReplyHandler
{
    Q_OBJECT

public:
    explicit O2ReplyServer(QObject* parent = nullptr);

    // Listens on 127.0.0.1 at the port (0: any free one). False when the port cannot be had.
    bool listenOnLoopback(int port);
    // "http://127.0.0.1:<port>/", the port being the one listened on last.
    QString callback() const override;
    // The page the browser is shown for the redirect being handled: a receiver of callbackReceived decides it, and
    // the listener answers once every receiver has run. False: the redirect is not the one the sign-in waits for.
    void answerRedirect(bool accepted);

Q_SIGNALS:
    // A token answer that carries no usable access token. The reason names what went wrong and never holds a token.
    void tokenRequestFailed(QNetworkReply::NetworkError error, int httpStatus, const QString& reason);

protected:
    void networkReplyFinished(QNetworkReply* reply) override;

private:
    quint16 m_port = 0;
    QString m_acceptedText;
};
