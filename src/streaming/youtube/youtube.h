#pragma once

#include "platform/oauth/o2.h"
#include "streaming/youtube/youtubeserviceconfiguration.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>

class O2Google;
class QNetworkRequest;

// The client of the YouTube Data API behind the two YouTube key actions: it links the user's Google account (sign-in
// in the browser, tokens in the keychain), fetches the account's e-mail, the live broadcast's viewer count, and posts
// live-chat messages. Every outcome goes out as a plain text through a signal.
//
// Requests run in two lanes, each holding one pending request: the account's e-mail, and the operations (viewer
// count, chat message and the channel look-ups). A newer request of a lane replaces the older one, whose answer is
// then dropped; a viewer count or a chat message replaced that way reports so through its result signal, so that no
// caller waits for it. While the stored sign-in is still being read from the keychain (a locked one answers only once
// its user unlocks it), the sign-in and every request wait for it, for at most kStoredSignInWaitMs; they then go on
// as for an account that is not signed in. Fetching the e-mail after a token refresh does not disturb an operation in
// flight: the operation whose request met the expired token is repeated and ends normally.
class YouTube : public QObject
{
    Q_OBJECT

public:
    // The service the desktop's password manager lists the sign-in's tokens under.
    static QString keychainService() { return QStringLiteral("Vantor YouTube sign-in"); }

    explicit YouTube(QObject* parent = nullptr);
    ~YouTube() override;

    bool getLinkedStatus() const;
    QString getEmail() const;

    // How long one request may take.
    static constexpr int kRequestTimeoutMs = 3000;
    // How long the sign-in and the requests wait for the keychain to give the stored sign-in.
    static constexpr int kStoredSignInWaitMs = 10000;

Q_SIGNALS:
    void linkingFailed();
    void linkingSucceeded();
    void extraTokensReady(const QVariantMap& extraTokens);
    void updateLoginStatus(QString status);
    void updateViewersCounts(QString counts);
    void updateGetViewersCountsRequestResult(QString result);
    void updateSendChatMessageRequestResult(QString result);
    void sigGetYouTubeInformationFinished(bool succeeded, QNetworkReply::NetworkError error, QByteArray replyData);
    // Declared for the callers of the channel look-ups; nothing raises them at present.
    void sigGetGoogleInformationFinished(bool succeeded, QNetworkReply::NetworkError error, QByteArray replyData);
    void sigGetChannelInfoFinished(bool succeeded, QNetworkReply::NetworkError error, QByteArray replyData);
    void sigGetLiveBroadcastsFinished(bool succeeded, QNetworkReply::NetworkError error, QByteArray replyData);
    void sigGetViewersCountsFinished(bool succeeded, QNetworkReply::NetworkError error, QByteArray replyData);
    void sigSendChatMessageFinished(bool succeeded, QNetworkReply::NetworkError error, QByteArray replyData);

public Q_SLOTS:
    void doOAuth(O2::GrantFlow grantFlowType);
    void logoutCurrentAccount();
    // What the panel does when it appears: a stored account without its e-mail yet is refreshed and fetches it.
    void resumeStoredSignIn();
    void handleAuthenticationRequiredError();
    void getGoogleUserInformation();
    void getYouTubeUserInformation();
    void getUserChannelInfo();
    void getLiveBroadcasts();
    // The arguments are not used: the current live broadcast is looked up afresh every time.
    void getViewersCounts(QString video_id = QString());
    void sendChatMessage(QString live_chat_id = QString(), QString message = QString());

private Q_SLOTS:
    void onLinkedChanged() { }
    void onLinkingSucceeded();
    void onOpenBrowser(const QUrl& url);
    void onCloseBrowser() { }
    void onGetGoogleInformationFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);
    void onGetYouTubeInformationFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);
    void onGetChannelInfoFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);
    void onGetLiveBroadcastsFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);
    void onStartGetViewersCounts(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);
    void onGetViewersCountsFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);
    void onStartSendChatMessage(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);
    void onSendChatMessageFinished(int requestId, QNetworkReply::NetworkError error, QByteArray replyData);

private:
    enum class Operation
    {
        None,
        UserInformation,
        YouTubeInformation,
        ChannelInfo,
        LiveBroadcasts,
        ViewersBroadcasts,
        ViewersVideo,
        ChatBroadcasts,
        ChatPost,
    };
    struct Lane
    {
        int requestId = -1;
        Operation operation = Operation::None;
    };
    using Handler = void (YouTube::*)(int, QNetworkReply::NetworkError, QByteArray);
    // What a failed reply check reports: the failure text, to the operation's result or status signal.
    using Report = void (YouTube::*)(QString);

    bool requireLinked();
    // True when call was kept until the stored sign-in has been read.
    bool heldForStoredSignIn(std::function<void()> call);
    void runHeldCalls();
    // Ends the operation in flight before a new one starts, telling its caller when it has one.
    void supersedeOperation();
    void issue(Lane& lane, Operation operation, const QNetworkRequest& request, Handler handler,
        const QByteArray* postBody = nullptr, bool bearerHeader = true);
    // True when the answer is the one the lane waits for; the lane is free again then.
    static bool takeReply(Lane& lane, int requestId);
    // The reply checks; the object when it passes, an empty one (and the failure reported) otherwise.
    QJsonObject checkReply(QNetworkReply::NetworkError error, const QByteArray& replyData, const QString& errorText,
        const QString& errorReplyText, const QString& emptyText, Report report);
    QNetworkRequest apiRequest(const QUrl& host, const QString& pathAndQuery) const;

    YouTubeServiceConfiguration m_configuration;
    O2Google* m_o2;
    Lane m_accountLane;
    Lane m_operationLane;
    QString m_email;
    QString m_pendingChatMessage;
    QList<std::function<void()>> m_heldCalls;
    QTimer m_storedSignInWait;
    bool m_storedSignInWaitOver = false;
};
