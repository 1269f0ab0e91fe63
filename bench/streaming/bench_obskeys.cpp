// An OBS record key on a virtual keypad against a scripted OBS Studio on the fake obs-websocket server (in this
// process, so OBS's own time is next to nothing): from the key's press, as its tile dispatches it to the OBS panel,
// to OBS's answer event and the key's new picture received by the keypad (the way from the keypad's report to the
// tile's dispatch is bench_keypath's). Median and 99th percentile of the whole round and of the application's own
// part, which leaves out OBS and the way of its event over the socket.

#include "actions/actionregistry.h"
#include "benchdevice.h"
#include "benchmain.h"
#include "benchrounds.h"
#include "devices/vtactioncanvaswidget.h"
#include "platform/device/deviceprotocol.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"
#include "support/obspanelfixture.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using vt::bench::percentile;
using vt::bench::spinUntil;

const QString kModel = QStringLiteral("Vantor[L714]");

bool placeRecordAction(VTActionCanvasLabel* tile)
{
    ActionData record;
    record.uuid = vt::actions::fromShortForm(QStringLiteral("obsstudio.record"));
    record.actionID = QStringLiteral("bench-record");
    // Two states that draw two pictures.
    record.states = QJsonArray {QJsonObject {{"Title", "REC"}, {"ShowTitle", true}, {"TitleColor", "#ff0000"}},
        QJsonObject {{"Title", "rec"}, {"ShowTitle", true}, {"TitleColor", "#ffffff"}}};
    tile->setActionData(record);
    return tile->getActionUUID() == record.uuid;
}

void BM_OBSRecordKeyRound(benchmark::State& state)
{
    // The keypad view with its tiles and the OBS panel, wired as the main window wires them.
    vt::bench::DeviceFixture fixture;
    vt::test::ScriptedOBSStudio obs;
    vt::test::scriptTwoScenes(obs);
    Utilities::saveCurrentDevice(kModel);
    if (!obs.start() || !fixture.open(kModel, true)) {
        state.SkipWithError("the fake OBS Studio or the keypad did not start");
        return;
    }
    VirtualKeypad& keypad = *fixture.keypad;
    const int location = 1;
    VTActionCanvasLabel* key = nullptr;
    for (VTActionCanvasLabel* tile : fixture.view->getActionCanvasLabelList())
        key = tile->getLocation() == location ? tile : key;
    QTemporaryDir folder;
    OBSPropertyInspector::Seams seams;
    seams.databasePath = folder.filePath(QStringLiteral("DataCache.db"));
    OBSPropertyInspector panel(seams, nullptr);
    QObject::connect(
        key, &VTActionCanvasLabel::sigKeyDownForPrivatePluginAction, &panel, &OBSPropertyInspector::keyDown);
    QObject::connect(
        key, &VTActionCanvasLabel::sigWillAppearForPrivatePluginAction, &panel, &OBSPropertyInspector::willAppear);
    QObject::connect(
        &panel, &OBSPropertyInspector::sigSetState, fixture.router.get(), &VTActionCanvasWidget::onSetState);
    if (!key || !placeRecordAction(key)) {
        state.SkipWithError("the record key was not placed");
        return;
    }
    // Without the main window's plugin catalogue the key does not announce itself; it is announced as it would.
    panel.willAppear(key->getActionUUID(), key->getContext(), key->getSettings());
    panel.client()->setWebSocketServerPort(obs.port());
    panel.client()->connectToOBSStudioWebSocketServer();
    if (!spinUntil([&] { return vt::test::settled(panel, obs) && key->getState() == 1; })) {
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
        &keypad, &VirtualKeypad::keyImageChanged, &keypad, [&](int changed) { pictures += changed == location; });
    QObject::connect(
        &obs, &vt::test::ScriptedOBSStudio::eventPushed, &obs, [&] { eventFromOBS = clock.nsecsElapsed(); });

    qint64 eventAtClient = 0;
    QObject::connect(panel.client(), &OBSWebSocketClient::sigOBSRecordStateChanged, &panel,
        [&] { eventAtClient = clock.nsecsElapsed(); });
    std::vector<double> rounds;
    std::vector<double> application;
    std::vector<double> toOBS;
    std::vector<double> eventHop;
    for (auto _ : state) {
        const int expectedState = key->getState() == 1 ? 0 : 1;
        const int before = pictures;
        const qint64 start = clock.nsecsElapsed();
        // The key's dispatch signal, as the tile raises it for the press (bench_keypath measures the way to it).
        Q_EMIT key->sigKeyDownForPrivatePluginAction(key->getActionUUID(), key->getSettings(), false);
        if (!spinUntil([&] { return key->getState() == expectedState && pictures > before; })) {
            state.SkipWithError("the key's new picture did not arrive");
            return;
        }
        const qint64 end = clock.nsecsElapsed();
        rounds.push_back(double(end - start) / 1e6);
        toOBS.push_back(double(requestAtOBS - start) / 1e6);
        eventHop.push_back(double(eventAtClient - eventFromOBS) / 1e6);
        // The application's own part: press to the request at OBS, and the event read by the client to the picture.
        application.push_back(toOBS.back() + double(end - eventAtClient) / 1e6);
        state.SetIterationTime(double(end - start) / 1e9);
    }
    vt::bench::reportPercentiles(state, "", rounds);
    vt::bench::reportPercentiles(state, "app_", application);
    state.counters["to_obs_p50_ms"] = percentile(toOBS, 0.5);
    // From OBS's event leaving the fake server's socket to the client's event signal.
    state.counters["event_hop_p50_ms"] = percentile(eventHop, 0.5);
    panel.client()->enableReconnect(false);
}
BENCHMARK(BM_OBSRecordKeyRound)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
