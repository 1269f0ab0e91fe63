// The device main road of the key tiles: a key report arriving on the device object routed to the tile's dispatch
// entry point, and a page change from the page bar's announcement to the last key image queued on the device (actions
// on every key, the device open against a local socket that takes the bytes).
//
// The catalogue has no routable model with 32 keys; the largest one, Velk-RV90 (18 keys and knobs and 7 buttons),
// stands in for it beside the 15-key Vantor[L714V2].

#include "appcore/utilities.h"
#include "benchdevice.h"
#include "benchmain.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "devices/vtpages.h"
#include "platform/device/vtdevice.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

namespace {

using vt::bench::DeviceFixture;
using vt::bench::fullPage;

void keyPath(benchmark::State& state, const QString& modelKey, int code, bool withAction)
{
    DeviceFixture fixture;
    if (!fixture.open(modelKey)) {
        state.SkipWithError("the device did not open");
        return;
    }
    // With an action on the key, a press and a release each resend its picture before the action is dispatched;
    // without one, only the routing is measured.
    const int location = Utilities::mapToSoftwareLocation(modelKey, code);
    for (VTActionCanvasLabel* tile : fixture.view->getActionCanvasLabelList()) {
        if (!withAction || tile->getLocation() != location)
            continue;
        ActionData record;
        record.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
        record.name = QStringLiteral("Hotkey");
        record.states = QJsonArray {QJsonObject {{"Title", QStringLiteral("Key")}}};
        tile->setActionData(record);
    }
    for (auto _ : state) {
        // The device object's own signal, as its reader raises it on the main thread.
        Q_EMIT fixture.device->sigHandleKeyEvents(code, 1);
        Q_EMIT fixture.device->sigHandleKeyEvents(code, 0);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void pageChange(benchmark::State& state, const QString& modelKey)
{
    DeviceFixture fixture;
    if (!fixture.open(modelKey)) {
        state.SkipWithError("the device did not open");
        return;
    }
    VTPages* bar = fixture.view->getPageWidget();
    const QString mainName = bar->getCurrentMainProfileName();
    const QString mainPath = bar->getCurrentMainProfilePath();
    const QJsonArray pages = VTProfileManager::instance()->getProfilePages(mainName, mainPath).value("Pages").toArray();
    if (pages.size() < 2) {
        state.SkipWithError("the scene has no second page");
        return;
    }
    const QString second = pages.at(1).toString();
    VTProfileManager* store = VTProfileManager::instance();
    const auto fill = [&](const QString& name, const QString& path, const QString& title) {
        ProfileData profile = store->getProfileData(name, path);
        QJsonObject manifest = profile.manifestDocument.object();
        manifest.insert(QStringLiteral("Actions"), fullPage(fixture.view, modelKey, title));
        profile.manifestDocument = QJsonDocument(manifest);
        store->saveProfile(profile.manifestPath, profile.manifestDocument);
        store->addTemporaryProfileData(profile);
    };
    fill(mainName, mainPath, QStringLiteral("One"));
    fill(second, QDir::toNativeSeparators(mainPath + QStringLiteral("/profiles/") + second), QStringLiteral("Two"));

    bool refreshed = false;
    QObject::connect(fixture.view, &VTDeviceDisplayWidget::sigPrintLog, fixture.view, [&](const QString& text) {
        if (text == QLatin1String("refreshDisplay"))
            refreshed = true;
    });
    bool onSecond = false;
    for (auto _ : state) {
        refreshed = false;
        fixture.view->onPageChanged(onSecond ? mainName : second);
        onSecond = !onSecond;
        // The refresh is scheduled on the event loop; it queues every key image before it returns.
        while (!refreshed)
            QCoreApplication::processEvents();
        state.PauseTiming();
        // Let the write thread drain, so one round's images do not queue behind the last one's.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_KeyPath15(benchmark::State& state)
{
    keyPath(state, QStringLiteral("Vantor[L714V2]"), 3, false);
}
void BM_KeyPathSixKnob(benchmark::State& state)
{
    keyPath(state, QStringLiteral("Velk-RV90"), 8, false);
}
void BM_KeyPathWithPicture15(benchmark::State& state)
{
    keyPath(state, QStringLiteral("Vantor[L714V2]"), 3, true);
}
void BM_KeyPathWithPictureSixKnob(benchmark::State& state)
{
    keyPath(state, QStringLiteral("Velk-RV90"), 8, true);
}
void BM_PageChange15(benchmark::State& state)
{
    pageChange(state, QStringLiteral("Vantor[L714V2]"));
}
void BM_PageChangeSixKnob(benchmark::State& state)
{
    pageChange(state, QStringLiteral("Velk-RV90"));
}

BENCHMARK(BM_KeyPath15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyPathSixKnob)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyPathWithPicture15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyPathWithPictureSixKnob)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageChange15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageChangeSixKnob)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
