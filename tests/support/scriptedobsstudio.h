#pragma once

#include "support/fakeobswebsocketserver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

namespace vt::test {

// An OBS Studio played over the fake obs-websocket server: it answers the requests the OBS panel sends from a
// scripted state (scenes with their items, groups with theirs, inputs, outputs, studio mode), so that answers that
// depend on a request's data (the items of this scene, the mute state of that input) differ as they do in OBS. The
// toggles change the state and push the event OBS raises, after the answer, as OBS does.
class ScriptedOBSStudio : public QObject
{
    Q_OBJECT

public:
    ScriptedOBSStudio();

    bool start() { return m_server.start(); }
    FakeOBSWebSocketServer& server() { return m_server; }
    quint16 port() const { return m_server.port(); }
    // Writes into the cache database at databasePath the stored connection to this server that the OBS panel makes by
    // itself at start (no password in the table); false when it cannot be written.
    bool storeAutomaticConnection(const QString& databasePath) const;

    // The scripted state; items are obs-websocket scene items ("sourceName", "sceneItemId", "isGroup", ...).
    static QJsonObject item(const QString& sourceName, int sceneItemId, bool isGroup = false, bool enabled = true);
    static QJsonObject input(const QString& inputName, const QString& inputKind);
    QList<QPair<QString, QJsonArray>> scenes;
    QList<QPair<QString, QJsonArray>> groups;
    QJsonArray inputs;
    QString programScene;
    QString sceneCollection = QStringLiteral("Untitled");
    QString recordDirectory;
    bool recording = false;
    bool streaming = false;
    bool virtualCam = false;
    bool studioMode = false;
    // Request types answered with a failure, and those never answered.
    QSet<QString> failing;
    QSet<QString> silent;

    // The requests received, "d" of each, in order.
    QList<QJsonObject> requests() const { return m_server.requests(); }
    int requestCount(const QString& requestType) const;
    // Sends the raw answer again (a repeated answer with the same id).
    void answerAgain(const QString& requestId, const QJsonObject& responseData, const QString& requestType);

Q_SIGNALS:
    // A toggle's event has been sent.
    void eventPushed(const QString& eventType);

private:
    void onMessage(const QJsonObject& message);
    QJsonObject responseData(const QString& requestType, const QJsonObject& requestData);
    QJsonArray itemsOf(const QList<QPair<QString, QJsonArray>>& list, const QString& name) const;
    void reply(const QString& requestType, const QString& requestId, bool ok, const QJsonObject& data);

    FakeOBSWebSocketServer m_server;
};

} // namespace vt::test
