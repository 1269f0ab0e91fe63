// An OBS record key on a virtual keypad against a scripted OBS Studio on the fake obs-websocket server (in this
// process, so OBS's own time is next to nothing): from the key's press on the keypad to OBS's answer event and the
// key's new picture received by the keypad. Median and 99th percentile of the whole round and of the part beyond
// OBS (press to the request at OBS, plus OBS's event leaving it to the picture at the keypad).

#include "actions/actionregistry.h"
#include "actions/vtactiondragrecord.h"
#include "appcore/utilities.h"
#include "benchmain.h"
#include "devices/vtactioncanvaswidget.h"
#include "mainwindow/vantor.h"
#include "platform/device/deviceprotocol.h"
#include "plugins/vtpluginmanager.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"
#include "support/fakesubwindows.h"
#include "support/obspanelfixture.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <benchmark/benchmark.h>

#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kModel = QStringLiteral("Vantor[L714]");

// Asleep in the event loop until done, as the application waits.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

VTActionCanvasLabel* tileAt(Vantor& window, int location)
{
    for (VTActionCanvasLabel* tile : window.canvas()->getCurrentDisplayActionCanvasLabel()) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}

bool dropRecordAction(VTActionCanvasLabel* tile)
{
    const QString uuid = vt::actions::fromShortForm(QStringLiteral("obsstudio.record"));
    const QFileInfo plugin(VTPluginManager::instance()->findPluginPathByUUID(uuid));
    std::unique_ptr<QMimeData> record(
        VTActionDragRecord::create(VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid),
            Utilities::getManifestJsonData(plugin.filePath()), plugin.absolutePath(), plugin.fileName()));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(tile, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, record.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &drop);
    return tile->getActionUUID() == uuid;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values.at(std::min(values.size() - 1, size_t(p * double(values.size()))));
}

void BM_OBSRecordKeyRound(benchmark::State& state)
{
    QTemporaryDir devices;
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(devices.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    Utilities::alreadyCopyDefaultProfile();
    Utilities::saveCurrentDevice(kModel);

    vt::test::ScriptedOBSStudio obs;
    vt::test::scriptTwoScenes(obs);
    VirtualKeypad keypad(kModel, QStringLiteral("OBSBENCH"));
    if (!obs.start() || !keypad.start(devices.path())) {
        state.SkipWithError("the fake OBS Studio or the keypad did not start");
        return;
    }
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<vt::test::FakeSubWindowFactory>());
    window.show();
    VTActionCanvasLabel* key = nullptr;
    // Keys placed before the first full refresh would be drawn over by the scene's own.
    const auto refreshed = [&keypad] {
        for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands()) {
            if (command.command == DeviceProtocol::ClearAll)
                return true;
        }
        return false;
    };
    if (!spinUntil([&] { return refreshed() && (key = tileAt(window, 1)) != nullptr; }) || !dropRecordAction(key)) {
        state.SkipWithError("the record key was not placed");
        return;
    }
    auto* panel = window.findChild<OBSPropertyInspector*>();
    panel->client()->setWebSocketServerPort(obs.port());
    panel->client()->connectToOBSStudioWebSocketServer();
    if (!spinUntil([&] { return vt::test::settled(*panel, obs) && key->getState() == 1; })) {
        state.SkipWithError("the panel did not connect");
        return;
    }

    qint64 requestAtOBS = 0;
    qint64 eventFromOBS = 0;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(
        &obs.server(), &vt::test::FakeOBSWebSocketServer::messageReceived, &obs, [&](const QJsonObject& message) {
            if (message.value("d").toObject().value("requestType") == QLatin1String("ToggleRecord"))
                requestAtOBS = clock.nsecsElapsed();
        });
    int pictures = 0;
    QObject::connect(
        &keypad, &VirtualKeypad::keyImageChanged, &keypad, [&](int location) { pictures += location == 1; });
    QObject::connect(
        &obs, &vt::test::ScriptedOBSStudio::eventPushed, &obs, [&] { eventFromOBS = clock.nsecsElapsed(); });

    qint64 eventAtClient = 0;
    QObject::connect(panel->client(), &OBSWebSocketClient::sigOBSRecordStateChanged, panel,
        [&] { eventAtClient = clock.nsecsElapsed(); });
    std::vector<double> eventHop;
    std::vector<double> rounds;
    std::vector<double> toOBS;
    std::vector<double> fromOBS;
    std::vector<double> beyondOBS;
    for (auto _ : state) {
        const int expectedState = key->getState() == 1 ? 0 : 1;
        const int before = pictures;
        const qint64 start = clock.nsecsElapsed();
        keypad.clickKey(1);
        if (!spinUntil([&] { return key->getState() == expectedState && pictures > before; })) {
            state.SkipWithError("the key's new picture did not arrive");
            return;
        }
        const qint64 end = clock.nsecsElapsed();
        rounds.push_back(double(end - start) / 1e6);
        toOBS.push_back(double(requestAtOBS - start) / 1e6);
        fromOBS.push_back(double(end - eventFromOBS) / 1e6);
        beyondOBS.push_back(toOBS.back() + fromOBS.back());
        eventHop.push_back(double(eventAtClient - eventFromOBS) / 1e6);
        state.SetIterationTime(double(end - start) / 1e9);
    }
    state.counters["event_hop_p50_ms"] = percentile(eventHop, 0.5);
    state.counters["p50_ms"] = percentile(rounds, 0.5);
    state.counters["p99_ms"] = percentile(rounds, 0.99);
    state.counters["to_obs_p50_ms"] = percentile(toOBS, 0.5);
    state.counters["from_obs_p50_ms"] = percentile(fromOBS, 0.5);
    // The round less the time between the request's arrival at OBS and OBS's event leaving it.
    state.counters["beyond_obs_p50_ms"] = percentile(beyondOBS, 0.5);
    state.counters["beyond_obs_p99_ms"] = percentile(beyondOBS, 0.99);
    panel->client()->enableReconnect(false);
}
BENCHMARK(BM_OBSRecordKeyRound)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
