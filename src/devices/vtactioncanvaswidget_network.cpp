// Network keypads: admission by the content server's device list, and their key and knob events.

#include "devices/vtactioncanvaswidget.h"

#include "appcore/downloader.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/knobactiontype.h"
#include "platform/tcp/vttcpserver.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QTcpSocket>
#include <QUrl>

namespace {

// The leading slash belongs here because contentServer returns its address without a trailing one,
// so the two join with exactly one slash between them.
const QString DeviceListPath = QStringLiteral("/Custom/Test/TestDevice.json");
const QString DefaultContentServer = QStringLiteral("https://content.vantor.example");
// A content server that does not answer must not keep a device waiting for ever.
constexpr int DeviceListTimeoutMs = 10000;

QString contentServer()
{
    // The settings are opened on each call, so a changed address applies to the next keypad that
    // connects. The default is used only when the key is absent.
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    QString server = settings.value(QStringLiteral("Network/contentServer"), DefaultContentServer).toString().trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

bool isListed(const QByteArray& body, const QString& vendorId, const QString& productId, const QString& deviceId)
{
    // Unreadable JSON, a missing "DeviceList" or a value of the wrong type all turn into an empty
    // array here, so a bad answer lists nobody. The three comparisons below are exact and
    // case-sensitive: an entry with "00ab" does not admit a device that reports "00AB".
    const QJsonArray devices = QJsonDocument::fromJson(body).object().value(QLatin1String("DeviceList")).toArray();
    for (const QJsonValue& value : devices) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QLatin1String("VID")).toString() == vendorId
            && entry.value(QLatin1String("PID")).toString() == productId
            && entry.value(QLatin1String("DeviceID")).toString() == deviceId)
            return true;
    }
    return false;
}

int hexId(const QString& text)
{
    // The text is read as base 16 without needing a prefix: "1A" gives 26. Text that is no number
    // gives 0, the same as "0" itself.
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

void VTActionCanvasWidget::connectTcpServer(VTTcpServer* server)
{
    connect(server, &VTTcpServer::sigClientConnected, this, &VTActionCanvasWidget::onTcpClientConnected);
    connect(server, &VTTcpServer::sigClientDisconnected, this, &VTActionCanvasWidget::onTcpClientDisconnected);
    // Key down and key up share one slot, since the state argument already tells them apart.
    connect(server, &VTTcpServer::sigClientKeyDown, this, &VTActionCanvasWidget::handleTcpClientKeyEvents);
    connect(server, &VTTcpServer::sigClientKeyUp, this, &VTActionCanvasWidget::handleTcpClientKeyEvents);
    connect(server, &VTTcpServer::sigClientDialPressed, this, [this](QTcpSocket* socket, int location, int) {
        handleTcpClientDialEvents(socket, location, KnobPress, false);
    });
    connect(server, &VTTcpServer::sigClientDialRotate, this,
        [this](QTcpSocket* socket, int location, int direction, bool pressed) {
            // Directions other than 1 and -1 are dropped here, so a turn never reaches the tile
            // without a clear sense.
            if (direction == 1 || direction == -1)
                handleTcpClientDialEvents(
                    socket, location, direction == 1 ? KnobClockwise : KnobCounterClockwise, pressed);
        });
}

void VTActionCanvasWidget::onTcpClientConnected(
    QTcpSocket* socket, const QString& vendorId, const QString& productId, const QString& deviceId)
{
    if (!socket)
        return;
    // The download waits in a local event loop, during which the device may go away.
    QPointer<QTcpSocket> client(socket);
    const QString who = QStringLiteral("%1 (%2:%3)").arg(deviceId, vendorId, productId);

    Downloader downloader;
    // The timeout has to be set before the download starts, as the call below blocks this function
    // until it ends.
    downloader.setRequestTimeoutMs(DeviceListTimeoutMs);
    if (!downloader.checkIsNetworkOnline()) {
        qWarning().noquote() << "network keypad" << who << "refused: the network is offline";
        if (client)
            client->close();
        return;
    }
    const QByteArray body = downloader.downloadAppInformation(contentServer() + DeviceListPath, true);
    // A null pointer here means the socket was deleted during the download, so nothing is left to
    // close or to attach.
    if (!client)
        return;
    // Admission fails closed: an empty body from a failed download is refused just like a list
    // without the device. The body is tested again only to word the log.
    if (!isListed(body, vendorId, productId, deviceId)) {
        qWarning().noquote() << "network keypad" << who
                             << (body.isEmpty() ? "refused: the device list could not be read"
                                                : "refused: the device list does not name it");
        client->close();
        return;
    }

    // The list was matched on the ids as text, whereas the model lookup takes numbers, hence the
    // conversion only now.
    const QString modelKey = VTCoreConfiguration::getDeviceByVidPid(hexId(vendorId), hexId(productId));
    VTDeviceDisplayWidget* view = nullptr;
    for (VTDeviceDisplayWidget* candidate : qAsConst(m_displayWidgets)) {
        if (candidate->getCurrentDeviceUUID() == modelKey) {
            view = candidate;
            break;
        }
    }
    // An existing view of the model is reused, so a keypad joins the view that a USB device of
    // that model may already have. A new view is made only for a model key that is not empty.
    if (!view && !modelKey.isEmpty()) {
        view = createDeviceWidget(modelKey, QString());
        // Only the device the user looks at is shown; the others mirror in the background.
        if (view)
            view->setHidden(Utilities::getCurrentDevice() != modelKey);
    }
    if (!view) {
        qWarning().noquote() << "network keypad" << who << "refused: no view for its model" << modelKey;
        client->close();
        return;
    }
    view->onTcpClientConnected(client, vendorId, productId, deviceId);
}

void VTActionCanvasWidget::onTcpClientDisconnected(QTcpSocket* socket)
{
    if (VTDeviceDisplayWidget* view = findTcpClientView(socket))
        view->onTcpClientDisconnected();
}

void VTActionCanvasWidget::handleTcpClientKeyEvents(QTcpSocket* socket, int location, int state)
{
    // A null tile covers both an unknown socket and a location the view has no tile for, and the
    // event is then dropped.
    VTActionCanvasLabel* tile = findTcpClientTile(socket, location);
    if (!tile)
        return;
    if (state == 1) {
        // The tile's key state changes before its picture is sent, and the action starts last, so
        // the keypad gets its feedback without waiting for the action.
        tile->onKeyDown(true);
        tile->sendThisPixmap();
        tile->performActionKeyDown();
    } else if (state == 0) {
        tile->onKeyDown(false);
        tile->sendThisPixmap();
        tile->performActionKeyUp();
    } else {
        // A state other than 0 or 1 runs the action as one complete call instead of as separate
        // down and up halves.
        tile->performAction(true, true, 50);
    }
}

void VTActionCanvasWidget::handleTcpClientDialEvents(QTcpSocket* socket, int location, int action, bool pressed)
{
    // This keeps the cast below within the range from KnobPress to KnobCounterClockwise.
    if (action < KnobPress || action > KnobCounterClockwise)
        return;
    if (VTActionCanvasLabel* tile = findTcpClientTile(socket, location))
        tile->performActionKnob(static_cast<KnobActionType>(action), pressed);
}

VTDeviceDisplayWidget* VTActionCanvasWidget::findTcpClientView(const QTcpSocket* socket) const
{
    // Without this test a null socket would match the first view whose own client is null. The
    // pointers are only compared, never followed.
    if (!socket)
        return nullptr;
    for (VTDeviceDisplayWidget* view : m_displayWidgets) {
        if (view->getCurrentTcpClient() == socket)
            return view;
    }
    return nullptr;
}

VTActionCanvasLabel* VTActionCanvasWidget::findTcpClientTile(const QTcpSocket* socket, int location) const
{
    VTDeviceDisplayWidget* view = findTcpClientView(socket);
    if (!view)
        return nullptr;
    const QList<VTActionCanvasLabel*> tiles = view->getActionCanvasLabelList();
    for (VTActionCanvasLabel* tile : tiles) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}
