#pragma once

// A keypad view open against a local socket that takes the device's bytes, for benchmarks whose measured path ends
// where the bytes are queued.

#include "appcore/utilities.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/devicediscovery.h"
#include "platform/device/vtdevice.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <memory>

namespace vt::bench {

// Takes whatever the device writes and throws it away: the measured path ends where the bytes are queued.
class SinkKeypad
{
public:
    bool start(const QString& folder, const ModelCatalogue::Model& model)
    {
        const QString path = folder + QLatin1Char('/')
            + DeviceDiscovery::virtualSocketName(model.vendorId, model.productId, QStringLiteral("BENCH"));
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
        });
        return m_server.listen(path);
    }

private:
    QLocalServer m_server;
};

struct DeviceFixture
{
    QTemporaryDir devices;
    SinkKeypad sink;
    std::unique_ptr<VTActionCanvasWidget> router;
    VTDeviceDisplayWidget* view = nullptr;
    VTDevice* device = nullptr;

    bool open(const QString& modelKey)
    {
        const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
        if (!model || !devices.isValid())
            return false;
        qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(devices.path()));
        if (!sink.start(devices.path(), *model))
            return false;
        router = std::make_unique<VTActionCanvasWidget>();
        device = router->onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
        if (!device || !device->isHidDeviceOpen())
            return false;
        view = router->getDisplayWidgetList().value(0);
        // Let the arrival's own refresh pass.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        return view != nullptr;
    }
};

// A page profile with an action on every tile of the view.
inline QJsonObject fullPage(VTDeviceDisplayWidget* view, const QString& modelKey, const QString& title)
{
    QJsonObject actions;
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        const QPair<int, int> cell = Utilities::getCoordinatesByLocation(modelKey, tile->getLocation());
        actions.insert(QStringLiteral("%1,%2").arg(cell.first).arg(cell.second),
            QJsonObject {{"UUID", QStringLiteral("com.corvel.vantor.system.hotkey")}, {"Name", title},
                {"States", QJsonArray {QJsonObject {{"Title", title}}}}});
    }
    return actions;
}

} // namespace vt::bench
