// A scene switch on a 15-key keypad: the scene panel's next-scene request (a touch-strip swipe or a scene button)
// through the switch the main window makes of it (the device's data cleared, the old keys told they disappear, the
// store switched, the view rebuilt) to the last key image queued on the device. Three scenes with an action on every
// key, visited in turn. The target is under 20 ms.

#include "appcore/utilities.h"
#include "benchdevice.h"
#include "benchmain.h"
#include "devices/vtpages.h"
#include "platform/profileinformation.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

namespace {

using vt::bench::DeviceFixture;
using vt::bench::fullPage;

const QString kModel = QStringLiteral("Vantor[L714V2]");

void BM_SceneSwitch15(benchmark::State& state)
{
    Utilities::saveCurrentDevice(kModel);
    DeviceFixture fixture;
    if (!fixture.open(kModel)) {
        state.SkipWithError("the device did not open");
        return;
    }
    VTProfileManager* store = VTProfileManager::instance();
    // The view made a first scene when the device arrived; it becomes the first of the three.
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        const QList<ProfileInformation> listed = store->getManifestProfileNameList().value(kModel);
        ProfileData scene = i < listed.size() ? store->getProfileData(listed.at(i).profileID, listed.at(i).folderPath)
                                              : store->createProfile(kModel, QString());
        const QString title = QStringLiteral("Scene %1").arg(i + 1);
        QJsonObject manifest = scene.manifestDocument.object();
        manifest.insert(QStringLiteral("Actions"), fullPage(fixture.view, kModel, title));
        scene.manifestDocument = QJsonDocument(manifest);
        store->saveProfile(scene.manifestPath, scene.manifestDocument);
        store->addTemporaryProfileData(scene);
        titles.append(title);
        if (i == 0)
            Utilities::saveDeviceConfig(kModel, scene.folderName, scene.folderPath);
    }

    VTDeviceProfileManageWidget panel;
    bool refreshed = false;
    QObject::connect(fixture.view, &VTDeviceDisplayWidget::sigPrintLog, fixture.view, [&](const QString& text) {
        if (text == QLatin1String("refreshDisplay"))
            refreshed = true;
    });
    QObject::connect(
        &panel, &VTDeviceProfileManageWidget::sigSelectProfile, &panel, [&fixture](const ProfileInformation& entry) {
            fixture.device->clearAllData();
            fixture.view->willDisappear();
            QString name = entry.profileID;
            QString path = entry.folderPath;
            Utilities::saveDeviceConfig(entry.deviceUUID, name, path);
            VTProfileManager::instance()->switchProfile(entry.deviceUUID, name, path);
            fixture.router->updateCurrentWidgetDisplay(entry.deviceUUID, QString(), true);
        });
    fixture.router->updateCurrentWidgetDisplay(kModel, QString(), true);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    int switches = 0;
    for (auto _ : state) {
        refreshed = false;
        panel.onSwitchToNextProfile(kModel);
        // The refresh runs on the event loop and queues every key image before it returns.
        while (!refreshed)
            QCoreApplication::processEvents();
        ++switches;
        state.PauseTiming();
        // Let the write thread drain, so one round's images do not queue behind the last one's.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }

    // The switch reached the keys: the view's tiles carry the scene the panel made current.
    const QString expected = titles.at(switches % 3);
    const QList<VTActionCanvasLabel*> tiles = fixture.view->getActionCanvasLabelList();
    const bool shown = std::all_of(tiles.cbegin(), tiles.cend(),
        [&expected](VTActionCanvasLabel* tile) { return tile->getActionData().name == expected; });
    if (!shown || fixture.view->getPageWidget()->getCurrentMainProfileName() != store->getCurrentMainVTProfileName())
        state.SkipWithError("the keys do not show the scene switched to");
    state.counters["keys"] = double(tiles.size());
}

BENCHMARK(BM_SceneSwitch15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
