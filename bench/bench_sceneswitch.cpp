// A scene switch on a 15-key keypad: the scene panel's next-scene request (a touch-strip swipe or a scene button)
// through the switch the main window makes of it (the device's data cleared, the old keys told they disappear, the
// store switched, the view rebuilt) to the last key image queued on the device. Three scenes with an action on every
// key, visited in turn. The target is under 20 ms. Every switch is checked: the next scene on every key, and on the
// keypad (a virtual one, which decodes what it is sent) exactly the pictures a first visit to that scene brought.

#include "benchdevice.h"
#include "benchmain.h"
#include "devices/vtpages.h"
#include "platform/profileinformation.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

#include <algorithm>

namespace {

using vt::bench::DeviceFixture;
using vt::bench::fullPage;
using vt::bench::ReceivedPictures;

const QString kModel = QStringLiteral("Vantor[L714V2]");

void BM_SceneSwitch15(benchmark::State& state)
{
    Utilities::saveCurrentDevice(kModel);
    DeviceFixture fixture;
    if (!fixture.open(kModel, true)) {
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

    ReceivedPictures received(*fixture.keypad);
    received.settle();
    const auto switchOnce = [&] {
        refreshed = false;
        received.reset();
        panel.onSwitchToNextProfile(kModel);
        // The refresh runs on the event loop and queues every key image before it returns.
        while (!refreshed)
            QCoreApplication::processEvents();
    };
    // The scene every key shows, when they all show the same one.
    const auto shownScene = [&fixture]() -> QString {
        const QList<VTActionCanvasLabel*> tiles = fixture.view->getActionCanvasLabelList();
        const QString name = tiles.first()->getActionData().name;
        const bool all = std::all_of(tiles.cbegin(), tiles.cend(),
            [&name](VTActionCanvasLabel* tile) { return tile->getActionData().name == name; });
        return all ? name : QString();
    };
    // A first visit to each scene: what the keypad then shows, a picture on every key with a display, each key's
    // differing from scene to scene.
    QHash<QString, QHash<int, QByteArray>> expected;
    for (int i = 0; i < 3; ++i) {
        switchOnce();
        const QString scene = shownScene();
        if (!received.waitForRound() || !titles.contains(scene) || expected.contains(scene)) {
            state.SkipWithError("the next scene is not shown on every key, or a scene came twice in three");
            return;
        }
        expected.insert(scene, received.shown());
        if (expected.value(scene).isEmpty() || received.images() != expected.value(scene).size()) {
            state.SkipWithError("a scene switch did not send every key one picture");
            return;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const QHash<int, QByteArray>& one = expected[titles.at(i)];
        const QHash<int, QByteArray>& next = expected[titles.at((i + 1) % 3)];
        for (auto it = one.cbegin(); it != one.cend(); ++it) {
            if (next.value(it.key()) == it.value()) {
                state.SkipWithError("a key shows the same picture in two scenes");
                return;
            }
        }
    }

    int switches = 0;
    bool same = true;
    for (auto _ : state) {
        const QString before = shownScene();
        switchOnce();
        ++switches;
        state.PauseTiming();
        // The next scene of the three, and on the keypad exactly the pictures its first visit brought. Waiting for
        // them also lets the write thread drain, so one round's images do not queue behind the last one's.
        const QString scene = shownScene();
        const QHash<int, QByteArray>& shown = expected[scene];
        same = same && !scene.isEmpty() && scene == titles.at((titles.indexOf(before) + 1) % 3)
            && received.waitForRound() && received.images() == shown.size() && received.shown() == shown;
        state.ResumeTiming();
    }

    if (!same || fixture.view->getPageWidget()->getCurrentMainProfileName() != store->getCurrentMainVTProfileName())
        state.SkipWithError("the keys do not show the scene switched to, or the keypad not its pictures");
    state.counters["keys"] = double(expected.value(titles.at(0)).size());
    state.counters["switches"] = switches;
}

BENCHMARK(BM_SceneSwitch15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
