// A key report of the device object to the hotkey chord sent on the X display through XTest: the router finds the
// tile, the tile builds the key list of its hotkey (Control, Shift, A) and plays it. Each press is timed on its own,
// so the median and the 99th percentile of one report can be read. Needs an X display (run under xvfb-run).

#include "benchdevice.h"
#include "benchmain.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/linux/xtestinput_linux.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace {

using vt::bench::DeviceFixture;

void hotkeyChord(benchmark::State& state)
{
    if (!SimulatedKeyboardEvent::isAvailable()) {
        state.SkipWithError("no X display with XTest");
        return;
    }
    VTPluginManager::instance()->loadPrivatePlugins();
    const QString modelKey = QStringLiteral("Vantor[L714V2]");
    DeviceFixture fixture;
    if (!fixture.open(modelKey)) {
        state.SkipWithError("the device did not open");
        return;
    }
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    const int code = model->tileAtLocation(1)->code;
    const int location = Utilities::mapToSoftwareLocation(modelKey, code);
    VTActionCanvasLabel* key = nullptr;
    for (VTActionCanvasLabel* tile : fixture.view->getActionCanvasLabelList()) {
        if (tile->getLocation() == location)
            key = tile;
    }
    if (!key) {
        state.SkipWithError("no tile at the key");
        return;
    }
    ActionData record;
    record.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
    record.settings = QJsonObject {{"Coalesce", true},
        {"Hotkeys", QJsonArray {QJsonObject {{"KeyCtrl", true}, {"KeyShift", true}, {"VKeyCode", 0}}}}};
    key->setActionData(record);

    const quint64 sentBefore = XTestInput::instance().sentKeyEvents();
    std::vector<double> microseconds;
    microseconds.reserve(100000);
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        // The device object's own signals, as its reader raises them on the main thread.
        Q_EMIT fixture.device->sigHandleKeyEvents(code, 1);
        microseconds.push_back(clock.nsecsElapsed() / 1000.0);
        Q_EMIT fixture.device->sigHandleKeyEvents(code, 0);
    }
    // Every press played the whole chord: three keys down and up.
    const quint64 sent = XTestInput::instance().sentKeyEvents() - sentBefore;
    if (sent != quint64(state.iterations()) * 6) {
        state.SkipWithError("the presses did not all play the chord");
        return;
    }
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds.at(microseconds.size() / 2);
    state.counters["p99_us"] = microseconds.at(std::min(microseconds.size() - 1, microseconds.size() * 99 / 100));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(hotkeyChord)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
