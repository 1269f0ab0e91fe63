/*
 * Decides whether a network keypad may stay connected by downloading a device list and comparing
 * three ids with its entries. admit() builds the address from the configured server, waits for the
 * list and closes the socket on refusal; an offline network or an unreadable list also refuses.
 * modelKey() is independent of this and only translates the ids into a model.
 */
#include "devices/networkkeypadadmission.h"

#include "appcore/downloader.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpSocket>

namespace {

const QString DeviceListPath = QStringLiteral("/Custom/Test/TestDevice.json");
const QString DefaultContentServer = QStringLiteral("https://content.vantor.example");
// A content server that does not answer must not keep a device waiting for ever.
constexpr int DeviceListTimeoutMs = 10000;

QString contentServer()
{
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    QString server = settings.value(QStringLiteral("Network/contentServer"), DefaultContentServer).toString().trimmed();
    // The list's path begins with a slash, so trailing ones are cut: a setting ending in "//"
    // would otherwise put three in a row into the address.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

// A body that is no valid JSON, or has no DeviceList array, gives an empty array and so no match.
// The comparison is by text and case-sensitive: "1a2b" does not match "1A2B", and an id written as
// a JSON number reads as an empty string.
bool isListed(const QByteArray& body, const QString& vendorId, const QString& productId, const QString& deviceId)
{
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

// Reads base 16, so "10" gives 16. Text that is not hexadecimal or does not fit an int gives 0.
int hexId(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

bool NetworkKeypadAdmission::admit(
    const QPointer<QTcpSocket>& client, const QString& vendorId, const QString& productId, const QString& deviceId)
{
    const QString who = QStringLiteral("%1 (%2:%3)").arg(deviceId, vendorId, productId);
    Downloader downloader;
    downloader.setRequestTimeoutMs(DeviceListTimeoutMs);
    if (!downloader.checkIsNetworkOnline()) {
        qWarning().noquote() << "network keypad" << who << "refused: the network is offline";
        if (client)
            client->close();
        return false;
    }
    const QByteArray body = downloader.downloadAppInformation(contentServer() + DeviceListPath, true);
    // Tested again because the socket may have been deleted during the download, which sets the
    // QPointer to null; there is nothing left to close then.
    if (!client)
        return false;
    if (!isListed(body, vendorId, productId, deviceId)) {
        qWarning().noquote() << "network keypad" << who
                             << (body.isEmpty() ? "refused: the device list could not be read"
                                                : "refused: the device list does not name it");
        client->close();
        return false;
    }
    return true;
}

QString NetworkKeypadAdmission::modelKey(const QString& vendorId, const QString& productId)
{
    return VTCoreConfiguration::getDeviceByVidPid(hexId(vendorId), hexId(productId));
}
