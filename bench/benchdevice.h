#pragma once

// A keypad view open against a local socket that takes the device's bytes, for benchmarks whose measured path ends
// where the bytes are queued.

#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/devicediscovery.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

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

// What a virtual keypad received, round by round: a round ends with the finish command that closes a refresh.
class ReceivedPictures
{
public:
    explicit ReceivedPictures(VirtualKeypad& keypad)
        : m_keypad(keypad)
    {
        QObject::connect(&keypad, &VirtualKeypad::keyImageChanged, &m_context, [this] { ++m_images; });
    }
    void reset()
    {
        m_images = 0;
        m_finishes = m_keypad.finishCount();
    }
    // Waits, asleep in the event loop, until the round's finish command arrived and the keypad has heard nothing for
    // a while after it (a refresh may close more than once); false when no finish came within the bound.
    bool waitForRound(int timeoutMs = 5000)
    {
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        QTimer quiet;
        quiet.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&m_keypad, &VirtualKeypad::messageDecoded, &loop, [&] {
            if (m_keypad.finishCount() > m_finishes)
                quiet.start(kQuietMs);
        });
        bound.start(timeoutMs);
        if (m_keypad.finishCount() > m_finishes)
            quiet.start(kQuietMs);
        loop.exec();
        return m_keypad.finishCount() > m_finishes;
    }
    // Lets whatever is still on its way arrive, so that the next round starts from a keypad that heard everything.
    void settle()
    {
        reset();
        m_finishes = -1;
        waitForRound(kQuietMs);
        reset();
    }
    int images() const { return m_images; }
    QHash<int, QByteArray> shown() const { return m_keypad.keyImages(); }

private:
    static constexpr int kQuietMs = 30;
    VirtualKeypad& m_keypad;
    QObject m_context;
    int m_images = 0;
    int m_finishes = 0;
};

struct DeviceFixture
{
    QTemporaryDir devices;
    SinkKeypad sink;
    // With keepPictures, a virtual keypad takes the bytes instead and decodes what it was sent.
    std::unique_ptr<VirtualKeypad> keypad;
    std::unique_ptr<VTActionCanvasWidget> router;
    VTDeviceDisplayWidget* view = nullptr;
    VTDevice* device = nullptr;

    bool open(const QString& modelKey, bool keepPictures = false)
    {
        const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
        if (!model || !devices.isValid())
            return false;
        qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(devices.path()));
        if (keepPictures) {
            keypad = std::make_unique<VirtualKeypad>(modelKey, QStringLiteral("BENCH"));
            keypad->setRecordCommands(false);
            if (!keypad->start(devices.path()))
                return false;
        } else if (!sink.start(devices.path(), *model)) {
            return false;
        }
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

// The pictures a view's keys mirror, which carry the bytes queued on the device: how many came per key, and the last
// one's bytes. Checking a count and comparing bytes with a reference costs next to nothing beside a key's refresh.
class PictureWatch
{
public:
    void watch(const QList<VTActionCanvasLabel*>& tiles)
    {
        for (VTActionCanvasLabel* tile : tiles) {
            // A tile deleted since may have left its address to a new one, which is watched afresh.
            if (m_keys.contains(tile) && m_keys.value(tile).tile)
                continue;
            m_keys.insert(tile, Key {tile, 0, {}});
            QObject::connect(tile, &VTActionCanvasLabel::sigSendImageData, &m_context,
                [this, tile](QString, int, int, int, QByteArray picture) {
                    Key& key = m_keys[tile];
                    ++key.count;
                    key.last = picture;
                    ++m_total;
                });
        }
    }
    void reset()
    {
        for (Key& key : m_keys)
            key.count = 0;
        m_total = 0;
    }
    int count(VTActionCanvasLabel* tile) const { return m_keys.value(tile).count; }
    int total() const { return m_total; }
    QByteArray last(VTActionCanvasLabel* tile) const { return m_keys.value(tile).last; }

    static QImage decode(const QByteArray& jpeg) { return QImage::fromData(jpeg, "JPG"); }

private:
    struct Key
    {
        QPointer<VTActionCanvasLabel> tile;
        int count = 0;
        QByteArray last;
    };
    // The connections' context: they end with the watch.
    QObject m_context;
    QHash<VTActionCanvasLabel*, Key> m_keys;
    int m_total = 0;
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
