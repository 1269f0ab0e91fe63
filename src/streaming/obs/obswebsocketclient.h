#pragma once

#include "streaming/obs/obsinput.h"
#include "streaming/obs/obsmessagequeue.h"
#include "streaming/obs/obsoutputstatus.h"
#include "streaming/obs/obsrequestfieldlist.h"
#include "streaming/obs/obsrequestresult.h"
#include "streaming/obs/obssceneitem.h"
#include "streaming/obs/obsscenes.h"
#include "streaming/obs/obsstats.h"
#include "streaming/obs/obstransition.h"
#include "streaming/obs/obstransitionsettings.h"
#include "streaming/obs/obsversion.h"
#include "streaming/obs/obswebsocketmessage.h"
#include "streaming/obs/obswebsocketopcode.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QWebSocket;

// The client of OBS Studio's obs-websocket 5 server. Its owner sets host, port and password, may switch reconnection
// on, connects, and sends its first requests on sigHelloFinished. Every request goes out through sendRequest, mostly
// by the wrappers of the request catalogue; the answers to the requests the application reads and the events it
// follows come back as the signals below. A lost connection is opened again after the reconnect interval while
// reconnection is enabled. Lives on the thread that creates it, which must run an event loop.
//
// The server is bounded like any peer: a message larger than the biggest real answer closes the connection, messages
// are parsed on a thread of their own and handled a slice of time per turn of the event loop (so a flood of events
// never freezes the interface, and events beyond what can be followed are left out), a server that does not greet
// and identify the client in time is left, and a refused password makes the client wait ever longer before it tries
// again, telling the user each time.
class OBSWebSocketClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultReconnectIntervalMs = 5000;
    // A request with an id that gets no answer within this time is given up.
    static constexpr int DefaultRequestTimeoutMs = 15000;
    // The biggest answer OBS Studio gives is a source screenshot: a 4K canvas as a PNG in base64 stays well below
    // this. Anything larger is refused on its length, before it is held in memory.
    static constexpr qint64 MaximumMessageBytes = 64 * 1024 * 1024;
    // OBS Studio greets a connection at once and answers the Identify at once.
    static constexpr int DefaultHandshakeTimeoutMs = 10000;
    // After a refused password the interval doubles with every further refusal, up to this.
    static constexpr int MaximumAuthenticationRetryMs = 5 * 60 * 1000;
    // The time the client spends on received messages before the event loop has its turn again.
    static constexpr int HandlingSliceMs = 20;
    // Events received but not handled yet, beyond which the oldest are left out: far more than OBS Studio sends in a
    // second, so only a flood reaches it.
    static constexpr int MaximumWaitingEvents = 5000;

    explicit OBSWebSocketClient(QObject* parent = nullptr);
    ~OBSWebSocketClient() override;

    void setWebSocketServerHost(const QString& host) { m_host = host; }
    QString getWebSocketServerHost() const { return m_host; }
    void setWebSocketServerPort(quint16 port) { m_port = port; }
    quint16 getWebSocketServerPort() const { return m_port; }
    // Kept in memory only and never written to the log.
    void setWebSocketServerPassword(const QString& password) { m_password = password; }
    QString getWebSocketServerPassword() const { return m_password; }

    void setReconnectIntervalMs(int intervalMs) { m_reconnectIntervalMs = intervalMs; }
    void setRequestTimeoutMs(int timeoutMs) { m_requestTimeoutMs = timeoutMs; }
    void setHandshakeTimeoutMs(int timeoutMs) { m_handshakeTimeoutMs = timeoutMs; }
    // The wait before the next attempt: the reconnect interval, or longer after refused passwords.
    int nextReconnectDelayMs() const;

    // True while the socket is connected, whether or not the handshake has finished.
    bool isConnected() const;
    void connectToOBSStudioWebSocketServer();
    // Drops the connection at once; with reconnection enabled the client connects again after the interval.
    void disconnectFromOBSStudioWebSocketServer();
    void enableReconnect(bool enabled) { m_reconnectEnabled = enabled; }

    // A fresh request id: 36 characters, groups of 8, 4, 4, 4 and 12 letters and digits joined by "-".
    static QString createMessageUUID();

    // Frames and sends one message; returns requestId, or the empty text when nothing was sent.
    QString sendRequest(
        OBSWebSocketOpCode op, const QString& requestType, const QJsonObject& requestData, const QString& requestId);
    QString sendRequest(const QString& requestType, const QJsonObject& requestData, const QString& requestId);

    // Requests sent with an id whose answer has not arrived yet.
    int pendingRequestCount() const { return int(m_pendingRequests.size()); }

    // The request wrappers, one per row of obsrequestcatalogue.inc: the data fields in the row's order, named after
    // their keys, then the request id; for example setSceneItemEnabled(sceneName, sceneItemId, sceneItemEnabled,
    // requestId) from the row (Text, sceneName)(Int, sceneItemId)(Flag, sceneItemEnabled).
#ifndef Q_MOC_RUN
#define OBS_REQUEST(wrapper, requestType, Result, fields)                                                              \
    OBSRequestResult<Result>::Type wrapper(OBS_FIELD_PARAMETERS(fields) const QString& requestId);
#define OBS_REQUEST_BY_HAND(wrapper, requestType, Result, parameters) OBSRequestResult<Result>::Type wrapper parameters;
#include "streaming/obs/obsrequestcatalogue.inc"
#undef OBS_REQUEST
#undef OBS_REQUEST_BY_HAND
#endif

Q_SIGNALS:
    // Raised when the WebSocket opens (before the handshake) and at every loss of the connection.
    void sigConnectStateChanged(bool connected);
    // Raised at a loss of the connection as long as the client has never been identified, and whenever OBS Studio
    // refuses the password or leaves the client unidentified.
    void sigError(const QString& message);
    // The server has identified the client: requests may go out.
    void sigHelloFinished();

    // Events.
    void sigExitStarted();
    void sigCurrentSceneCollectionChanging(const QString& sceneCollectionName);
    void sigCurrentSceneCollectionChanged(const QString& sceneCollectionName);
    void sigSceneCollectionListChanged(const QList<QString>& sceneCollections);
    void sigSceneCreated(bool isGroup, const QString& sceneName);
    void sigSceneRemoved(bool isGroup, const QString& sceneName);
    void sigSceneNameChanged(const QString& oldSceneName, const QString& sceneName);
    void sigCurrentProgramSceneChanged(const QString& sceneName);
    void sigCurrenePreviewSceneChanged(const QString& sceneName);
    void sigSceneListChanged(const QJsonArray& scenes);
    void sigInputCreated(OBSInput input);
    void sigInputRemoved(const QString& inputName);
    void sigInputNameChanged(const QString& inputName, const QString& oldInputName);
    void sigInputMuteStateChanged(bool inputMuted, const QString& inputName);
    void sigInputVolumeChanged(const QString& inputName, double inputVolumeDb, double inputVolumeMul);
    void sigInputAudioSyncOffsetChanged(int inputAudioSyncOffset, const QString& inputName);
    void sigInputAudioTracksChanged(const QJsonObject& inputAudioTracks, const QString& inputName);
    void sigInputAudioMonitorTypeChanged(const QString& inputName, const QString& monitorType);
    void sigOBSStreamStateChanged(bool active);
    void sigOBSRecordStateChanged(bool active);
    void sigOBSPauseStateChanged(bool paused);
    void sigOBSReplayBufferStateChanged(bool active);
    void sigOBSVirtualcamStateChanged(bool active);
    void sigSceneItemCreated(int sceneItemId, int sceneItemIndex, const QString& sceneName, const QString& sourceName);
    void sigSceneItemRemoved(int sceneItemId, const QString& sceneName, const QString& sourceName);
    void sigSceneItemListReindexed(QList<OBSSceneItem> sceneItems, const QString& sceneName);
    void sigSceneItemEnableStateChanged(bool sceneItemEnabled, int sceneItemId, const QString& sceneName);
    void sigSceneItemLockStateChanged(int sceneItemId, bool sceneItemLocked, const QString& sceneName);
    void sigSceneItemSelected(int sceneItemId, const QString& sceneName);
    void sigMediaInputPlaybackStarted(const QString& inputName);
    void sigMediaInputPlaybackEnded(const QString& inputName);
    void sigMediaInputActionTriggered(const QString& inputName, const QString& mediaAction);
    void sigOBSStudioModeStateChanged(bool studioModeEnabled);
    void sigScreenshotSaved(const QString& savedScreenshotPath);

    // Answers to the requests the application reads, raised only for a request that succeeded.
    void sigGetVersion(const QString& requestId, OBSVersion version);
    void sigGetRecordDirectory(const QString& requestId, const QString& recordDirectory);
    void sigGetStreamStatus(const QString& requestId, OBSOutputStatus status);
    void sigGetRecordStatus(const QString& requestId, OBSOutputStatus status);
    void sigGetReplayBufferStatus(const QString& requestId, bool outputActive);
    void sigGetVirtualCamStatus(const QString& requestId, bool outputActive);
    void sigGetStudioModeEnabled(const QString& requestId, bool studioModeEnabled);
    void sigGetSceneCollectionList(
        const QString& requestId, const QString& currentSceneCollectionName, const QList<QString>& sceneCollections);
    void sigGetSceneList(const QString& requestId, OBSScenes scenes);
    void sigGetSceneItemList(const QString& requestId, QList<OBSSceneItem> sceneItems);
    void sigGetGroupSceneItemList(const QString& requestId, QList<OBSSceneItem> sceneItems);
    void sigGetInputList(const QString& requestId, QList<OBSInput> inputs);
    void sigGetInputMute(const QString& requestId, bool inputMuted);
    void sigGetGroupList(const QString& requestId, const QList<QString>& groups);
    void sigGetInputKindList(const QString& requestId, const QList<QString>& inputKinds);
    void sigGetTransitionKindList(const QString& requestId, const QList<QString>& transitionKinds);
    void sigGetSceneTransitionList(const QString& requestId, OBSTransition transitions);
    void sigGetCurrentSceneTransition(const QString& requestId, OBSTransitionSettings transition);

    // A request of any type that OBS Studio answered with a failed status (logged as well); code and comment are
    // the status's. Nothing else is raised for it.
    void sigRequestFailed(const QString& requestId, const QString& requestType, int code, const QString& comment);
    // A request sent with an id that got no answer within the time-out or before the connection was lost.
    void sigRequestUnanswered(const QString& requestId, const QString& requestType);

public Q_SLOTS:
    void onConnectStateChanged(QAbstractSocket::SocketState state);
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onTextMessage(const QString& message);
    void onBinaryMessage(const QByteArray& message);

private:
    struct PendingRequest
    {
        QString requestType;
        QDeadlineTimer deadline;
    };

    void handleParsedMessages();
    void handleMessage(const OBSWebSocketMessage& message);
    // Leaves out the oldest waiting events beyond MaximumWaitingEvents; answers and handshakes always stay.
    void leaveOutExcessEvents();
    void onHandshakeTimeout();
    void handleHello(const QJsonObject& d);
    void handleIdentified(const QJsonObject& d);
    void handleEvents(const QJsonObject& d);
    void handleRequestResponse(const QJsonObject& d);

    void trackRequest(const QString& requestId, const QString& requestType);
    void forgetRequest(const QString& requestId);
    void giveUpOverdueRequests();
    void giveUpAllRequests();
    void armRequestTimer();

    std::unique_ptr<QWebSocket> m_socket;
    QString m_host;
    quint16 m_port = 0;
    QString m_password;
    int m_negotiatedRpcVersion = -1;
    bool m_reconnectEnabled = false;
    bool m_destroying = false;
    int m_reconnectIntervalMs = DefaultReconnectIntervalMs;
    int m_requestTimeoutMs = DefaultRequestTimeoutMs;
    QHash<QString, PendingRequest> m_pendingRequests;
    QTimer m_requestTimer;
    OBSMessageQueue* m_messages = nullptr;
    QList<OBSWebSocketMessage> m_waiting;
    bool m_handlingScheduled = false;
    qint64 m_leftOutEvents = 0;
    QTimer m_handshakeTimer;
    int m_handshakeTimeoutMs = DefaultHandshakeTimeoutMs;
    bool m_identified = false;
    // Between the opening of a connection and its loss.
    bool m_opened = false;
    // Why the connection is being closed, for the user; empty for a loss the client did not cause.
    QString m_closeReason;
    int m_refusedPasswords = 0;
};
