#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

// One request to the account service's JSON interface, the user's token in two headers, the reply reported through
// two signals and left for the caller to judge. One object carries one request at a time: both handlers read the
// current reply, so a second request must wait until the first has finished (the account client makes a new object
// for each). A reply that fails reports its error first and then finishes.
class VTHttpRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTransferTimeoutMs = 30000;

    explicit VTHttpRequest(QObject* parent = nullptr);
    ~VTHttpRequest() override;

    Q_INVOKABLE void getHttpRequest(const QString& interfaceAddress);
    Q_INVOKABLE void getHttpRequest(const QString& token, const QString& interfaceAddress);
    // The request type and product identifier are not sent: they come back with the reply. The body is empty.
    Q_INVOKABLE void postHttpRequest(const QString& token, const QString& interfaceAddress,
        const QString& requestType = QString(), const QString& protuctID = QString());

    // A server that sends nothing for this long fails the request with QNetworkReply::OperationCanceledError.
    void setTransferTimeoutMs(int timeoutMs) { m_transferTimeoutMs = timeoutMs; }

Q_SIGNALS:
    void onHttpRequestReturn(const QString& interfaceAddress, const QString& requestType, const QString& protuctID,
        const QString& requestData);
    void onHttpRequestReturnError(
        const QString& interfaceAddress, QNetworkReply::NetworkError error, const QString& errorString);

private:
    enum class Method
    {
        Get,
        Post
    };

    void send(Method method, const QString* token, const QString& interfaceAddress);
    void onReplyError(QNetworkReply::NetworkError error);
    void onReplyFinished();

    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    QString m_interfaceAddress;
    QString m_requestType;
    QString m_productID;
    int m_transferTimeoutMs = kDefaultTransferTimeoutMs;
};
