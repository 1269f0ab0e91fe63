/*
 * Plays the client end of the plugin server's WebSocket for tests. A peer connects, registers
 * under an identifier, then sends messages and takes the answers out of its queue. Arriving
 * messages go into two parallel lists, parsed and as text, and whatever takes a message must
 * remove the same index from both. The waits run the event loop, which the socket needs to deliver
 * anything, and give up after a time limit.
 */
#include "pluginpeer.h"

#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace vt::test {

namespace {

// settle() asks the server to tell this peer that an application of this name ended: nothing else sends that.
const QString kMarkerEvent = QStringLiteral("applicationDidTerminate");
const QString kMarkerApplication = QStringLiteral("vt.test.settle.marker");

// Both the event and the application must match, so the end of another application stays an
// ordinary message.
bool isMarker(const QJsonObject& message)
{
    return message.value(QLatin1String("event")).toString() == kMarkerEvent
        && message.value(QLatin1String("payload")).toObject().value(QLatin1String("application")).toString()
        == kMarkerApplication;
}

} // namespace

PluginPeer::PluginPeer(QObject* parent)
    : QObject(parent)
{
    // Text that is not a JSON object still appends an empty object, which keeps the indexes of the
    // two lists aligned.
    connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        texts.append(text);
        received.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
}

PluginPeer::~PluginPeer()
{
    socket.close(QWebSocketProtocol::CloseCodeNormal);
}

// The folder name is the last part of the path: /tmp/a.plugin gives a.plugin. A path ending in a
// slash would give an empty name.
QString PluginPeer::launchEntry(const QString& pluginFolder, const QString& codeFile)
{
    VTPluginManager* manager = VTPluginManager::instance();
    PluginCode code;
    code.uuid = manager->getPluginUUID();
    code.folderName = QFileInfo(pluginFolder).fileName();
    code.pluginPath = pluginFolder;
    code.codePath = QDir::toNativeSeparators(QDir(pluginFolder).filePath(codeFile));
    manager->setPluginCode(code.uuid, code);
    return code.uuid;
}

bool PluginPeer::open(const QString& origin)
{
    VTPluginServer* server = VTPluginServer::instance();
    // A port of 0 means that the server is not listening yet.
    if (!QTest::qWaitFor([server] { return server->getServerPort() != 0; }, 5000))
        return false;
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->getServerPort())));
    if (!origin.isEmpty())
        request.setRawHeader("Origin", origin.toUtf8());
    // Both spies exist before open() so that no signal is missed. A disconnect ends the wait early
    // instead of using up the five seconds.
    QSignalSpy connected(&socket, &QWebSocket::connected);
    QSignalSpy failed(&socket, &QWebSocket::disconnected);
    socket.open(request);
    return QTest::qWaitFor([&] { return !connected.isEmpty() || !failed.isEmpty(); }, 5000) && !connected.isEmpty();
}

bool PluginPeer::registerAs(const QString& id, bool propertyInspector)
{
    VTPluginServer* server = VTPluginServer::instance();
    QSignalSpy registered(
        server, propertyInspector ? &VTPluginServer::sigRegisterPropertyInspector : &VTPluginServer::sigRegisterPlugin);
    send(QJsonObject {
        {QStringLiteral("event"),
            propertyInspector ? QStringLiteral("registerPropertyInspector") : QStringLiteral("registerPlugin")},
        {QStringLiteral("uuid"), id}});
    const bool done = QTest::qWaitFor(
        [&] {
            // Other peers may register meanwhile, so each recorded signal is checked for this
            // identifier.
            for (const QList<QVariant>& arguments : std::as_const(registered)) {
                if (arguments.value(0).toString() == id)
                    return true;
            }
            return false;
        },
        5000);
    // Set only on success; settle() addresses its marker to this identifier.
    if (done)
        identifier = id;
    return done;
}

// The entry is made only once the connection stands, so a failed open() leaves none behind.
bool PluginPeer::attach(const QString& pluginFolder)
{
    return open() && registerAs(launchEntry(pluginFolder));
}

void PluginPeer::send(const QJsonObject& message)
{
    sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void PluginPeer::sendText(const QString& text)
{
    // Tells settle() that the server may still have messages of this peer to handle.
    m_hasSentSinceSettled = true;
    socket.sendTextMessage(text);
}

// Takes the oldest match, even one that arrived before the call, and leaves the others in order:
// waiting for b in a, b, a leaves a, a.
QJsonObject PluginPeer::waitFor(const QString& event, int timeoutMs)
{
    QJsonObject found;
    (void)QTest::qWaitFor(
        [&] {
            for (int i = 0; i < received.size(); ++i) {
                if (received.at(i).value(QLatin1String("event")).toString() == event) {
                    found = received.takeAt(i);
                    texts.removeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QList<QJsonObject> PluginPeer::settle()
{
    // The server handles a connection's messages in order, on later turns of the event loop: once a request sent now
    // is handled, so is everything this peer sent before it. Nothing to wait for when it sent nothing.
    if (std::exchange(m_hasSentSinceSettled, false) && !identifier.isEmpty()
        && socket.state() == QAbstractSocket::ConnectedState) {
        QSignalSpy handled(VTPluginServer::instance(), &VTPluginServer::sigShowOk);
        // The marker name as context tells this request's signal from other showOk requests.
        send(QJsonObject {
            {QStringLiteral("event"), QStringLiteral("showOk")}, {QStringLiteral("context"), kMarkerApplication}});
        (void)QTest::qWaitFor(
            [&] {
                return std::any_of(handled.cbegin(), handled.cend(), [](const QList<QVariant>& arguments) {
                    return arguments.value(0).toString() == kMarkerApplication;
                });
            },
            5000);
        // The request just sent went through sendText() and set the flag again.
        m_hasSentSinceSettled = false;
    }
    // The marker is looked for only from this index on, as it cannot have arrived before it was
    // asked for.
    const int before = received.size();
    VTPluginServer::instance()->applicationDidTerminate(identifier, kMarkerApplication);
    (void)QTest::qWaitFor(
        [&] {
            for (int i = before; i < received.size(); ++i) {
                if (isMarker(received.at(i)))
                    return true;
            }
            return false;
        },
        5000);
    QList<QJsonObject> messages;
    // With a, b, marker, c received, this returns a and b, drops the marker and keeps c for the
    // next call.
    for (int i = 0; i < received.size(); ++i) {
        if (i >= before && isMarker(received.at(i))) {
            received = received.mid(i + 1);
            texts = texts.mid(i + 1);
            return messages;
        }
        messages.append(received.at(i));
    }
    // No marker came in time: everything received is handed over and the queue emptied.
    received.clear();
    texts.clear();
    return messages;
}

// settle() has already emptied the queue up to the marker, so messages of other events are dropped
// here.
QList<QJsonObject> PluginPeer::takeAll(const QString& event)
{
    QList<QJsonObject> taken;
    for (const QJsonObject& message : settle()) {
        if (message.value(QLatin1String("event")).toString() == event)
            taken.append(message);
    }
    return taken;
}

} // namespace vt::test
