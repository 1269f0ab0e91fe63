// Start-up loading of every main scene and a page switch, over a data folder of scenes with 6 pages of 32 keys each,
// and the scene panel built over the store's list: at 1, 10, 100 and 1,000 scenes in one run, so that the figures
// can be compared with each other (--scenes=N runs one count only), and 1,000 scenes against 100 loaded in turn.

#include "appcore/displayprofilecache.h"
#include "benchmain.h"
#include "profiles/actiondata.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "widgets/vtradiobutton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kModel = QStringLiteral("Velk-RV50");
constexpr int kPages = 6;
constexpr int kKeys = 32;

QJsonObject keyAction(int scene, int page, int key)
{
    const QString id = QStringLiteral("%1-%2-%3").arg(scene).arg(page).arg(key);
    QJsonObject hotkey {{"KeyModifiers", 65536}, {"KeyCmd", false}, {"KeyShift", false}, {"VKeyCode", -1}};
    return QJsonObject {
        {"ActionID", QStringLiteral("a%1-0000-0000-0000-000000000000").arg(id)},
        {"Name", QStringLiteral("Hotkey %1").arg(key)},
        {"Settings",
            QJsonObject {
                {"Coalesce", true}, {"Hotkeys", QJsonArray {hotkey, hotkey, hotkey}}, {"hotkeyRadioButtonIndex", 0}}},
        {"State", 0},
        {"States",
            QJsonArray {QJsonObject {{"Image", "Images/btn_hotkey"}, {"Title", ""}, {"ShowTitle", true},
                {"TitleColor", "#ffffff"}, {"TitleAlignment", "bottom"}, {"FontFamily", "Sans"},
                {"FontStyle", "Regular"}, {"FontSize", 8}, {"FontUnderline", false}}}},
        {"Controller", "Keypad"},
        {"UUID", "com.corvel.vantor.system.hotkey"},
    };
}

void writeManifest(const QString& folder, const QJsonObject& manifest)
{
    QDir().mkpath(folder + QStringLiteral("/Images"));
    QFile file(folder + QStringLiteral("/manifest.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(manifest).toJson(QJsonDocument::Indented));
}

QJsonObject actionsOf(int scene, int page)
{
    QJsonObject actions;
    for (int key = 0; key < kKeys; ++key)
        actions.insert(ActionData::coordinatesKey(key % 8, key / 8), keyAction(scene, page, key));
    return actions;
}

void writeScenes(const QString& path, int scenes, int pages)
{
    for (int scene = 0; scene < scenes; ++scene) {
        const QString main
            = QStringLiteral("SCENE%1-0000-0000-0000-000000000000.vtProfile").arg(scene, 4, 10, QLatin1Char('0'));
        QJsonArray names {main};
        for (int page = 1; page < pages; ++page) {
            const QString name = QStringLiteral("PAGE%1%2-0000-0000-0000-000000000000.vtProfile")
                                     .arg(scene, 4, 10, QLatin1Char('0'))
                                     .arg(page);
            names.append(name);
            writeManifest(path + "/" + main + "/profiles/" + name,
                QJsonObject {{"Actions", actionsOf(scene, page)}, {"DeviceModel", "20GBA9901"}, {"DeviceUUID", kModel},
                    {"Name", ""}, {"Version", "1.0"}});
        }
        writeManifest(path + "/" + main,
            QJsonObject {{"Actions", actionsOf(scene, 0)}, {"DeviceModel", "20GBA9901"}, {"DeviceUUID", kModel},
                {"Name", QStringLiteral("Scene %1").arg(scene)}, {"Version", "1.0"},
                {"Pages", QJsonObject {{"Current", main}, {"Pages", names}}}});
    }
}

// The data folder of each count, generated once per run.
const QString& profilesFolder(int scenes)
{
    static QTemporaryDir root;
    static std::map<int, QString> folders;
    auto it = folders.find(scenes);
    if (it == folders.end()) {
        const QString path = root.path() + QStringLiteral("/profiles%1").arg(scenes);
        writeScenes(path, scenes, kPages);
        it = folders.emplace(scenes, path).first;
    }
    return it->second;
}

// What the main window does at start-up: load every main scene and list it.
void loadAllScenes(VTProfileManager& store)
{
    for (const QString& name : store.getAllMainVTProfileNames()) {
        const ProfileData profile = store.loadProfile(name);
        if (!profile.isEmpty()) {
            store.insertManifestProfileName(
                ProfileInformation(profile.folderName, profile.folderPath, profile.deviceUUID, profile.name,
                    profile.manifestObject().value(QLatin1String("AppIdentifier")).toString()));
        }
    }
}

long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

// Starts the peak anew, so that a figure covers only what follows (earlier runs and checks parse more).
void resetPeakResident()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Bytes the heap holds in use, after handing free memory back, so that what earlier work left does not count.
double heapInUseMiB()
{
    malloc_trim(0);
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

long residentKiB()
{
    return statusKiB("VmRSS:");
}

void BM_LoadAllMainProfiles(benchmark::State& state)
{
    const int sceneCount = int(state.range(0));
    const QString folder = profilesFolder(sceneCount);
    resetPeakResident();
    // What the process holds before it reads a scene: its shared libraries (the web engine alone is about 18 MiB
    // of them), the application object and the benchmark itself.
    const long baseKiB = residentKiB();
    double storeHeapMiB = 0;
    for (auto _ : state) {
        const double before = heapInUseMiB();
        auto store = std::make_unique<VTProfileManager>(folder);
        loadAllScenes(*store);
        benchmark::DoNotOptimize(store->getManifestProfileNameList());
        // Start-up is the loading; the store lives until the application ends, so its destruction is not timed.
        state.PauseTiming();
        storeHeapMiB = std::max(storeHeapMiB, heapInUseMiB() - before);
        store.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    const double peakResidentMiB = static_cast<double>(peakResidentKiB()) / 1024.0;
    // The work timed must be the real one: every scene listed, and a page of each reachable with all its keys.
    VTProfileManager store(folder);
    loadAllScenes(store);
    const QList<ProfileInformation> scenes = store.getManifestProfileNameList().value(kModel);
    if (scenes.size() != sceneCount)
        state.SkipWithError("not every scene was loaded");
    for (const ProfileInformation& scene : scenes) {
        const QString page = store.getProfilePages(scene.profileID, scene.folderPath)
                                 .value(QLatin1String("Pages"))
                                 .toArray()
                                 .last()
                                 .toString();
        const ProfileData pageProfile = store.getProfileData(page, scene.folderPath + "/profiles/" + page);
        if (pageProfile.manifestObject().value(QLatin1String("Actions")).toObject().size() != kKeys) {
            state.SkipWithError("a page lost its keys");
            break;
        }
    }
    state.counters["scenes"] = sceneCount;
    state.counters["storeHeap_kB_per_scene"] = storeHeapMiB * 1024.0 / sceneCount;
    // The whole process during the timed loops, and what loading the scenes added to it at its highest.
    state.counters["peakRSS_MiB"] = peakResidentMiB;
    state.counters["baseRSS_MiB"] = static_cast<double>(baseKiB) / 1024.0;
    state.counters["loadPeakRSS_MiB"] = peakResidentMiB - static_cast<double>(baseKiB) / 1024.0;
    state.counters["storeHeap_MiB"] = storeHeapMiB;
}

// The loads of two counts in turn, round after round (which goes first alternates), so that their ratio compares
// figures taken at the same moment: separate runs of each count on a shared machine differ by more than the ratio
// is meant to tell. The ratio is the median of the rounds' own ratios. Each load is checked to have listed every
// scene of its count.
void BM_LoadTenfoldInTurn(benchmark::State& state)
{
    const int fewer = int(state.range(0));
    const int more = fewer * 10;
    const QString folders[2] = {profilesFolder(fewer), profilesFolder(more)};
    const int counts[2] = {fewer, more};
    std::vector<double> times[2];
    std::vector<double> ratios;
    int round = 0;
    const auto timedLoad = [&](int which) {
        QElapsedTimer timer;
        timer.start();
        auto store = std::make_unique<VTProfileManager>(folders[which]);
        loadAllScenes(*store);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        times[which].push_back(seconds);
        const bool complete = store->getManifestProfileNameList().value(kModel).size() == counts[which];
        store.reset();
        malloc_trim(0);
        return complete ? seconds : -1.0;
    };
    for (auto _ : state) {
        const int first = round++ % 2;
        const double a = timedLoad(first);
        const double b = timedLoad(1 - first);
        if (a < 0 || b < 0) {
            state.SkipWithError("a load did not list every scene");
            return;
        }
        state.SetIterationTime(a + b);
        ratios.push_back(first == 0 ? b / a : a / b);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["fewer_ms"] = median(times[0]) * 1e3;
    state.counters["more_ms"] = median(times[1]) * 1e3;
    // Of each round's pair: the machine's speed drifts less within a round than over the run.
    state.counters["more_over_fewer"] = median(ratios);
}

// A page switch: the page's cached profile and its actions as records, as the device view installs them.
void BM_SwitchPage(benchmark::State& state)
{
    const int sceneCount = int(state.range(0));
    VTProfileManager store(profilesFolder(sceneCount));
    loadAllScenes(store);
    const QString main = store.getAllMainVTProfileNames().value(sceneCount / 2);
    const QString mainPath = store.getProfilesFolder() + QDir::separator() + main;
    const QStringList pages = store.getProfilePages(main, mainPath).value("Pages").toVariant().toStringList();
    int next = 1;
    for (auto _ : state) {
        const QString page = pages.at(next);
        const ProfileData profile = store.getProfileData(page, mainPath + "/profiles/" + page);
        const QJsonObject actions = profile.manifestObject().value(QLatin1String("Actions")).toObject();
        QList<ActionData> records;
        for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
            ActionData record = Utilities::QJsonObjectToActionData(it->toObject());
            record.coordinates = it.key();
            records.append(record);
        }
        if (records.size() != kKeys) {
            state.SkipWithError("the page did not hold its keys");
            break;
        }
        benchmark::DoNotOptimize(records);
        next = next % (kPages - 1) + 1;
    }
    state.counters["peakRSS_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}

// The scene panel as the main window makes it at start-up, over the store's list of the current model's scenes:
// built, shown and laid out. What it builds is counted beside the time.
void BM_ScenePanel(benchmark::State& state)
{
    const int sceneCount = int(state.range(0));
    // The application's own store, over a data folder of that many scenes (their pages play no part here).
    VTProfileManager::release();
    QDir(Utilities::getVantorProfilePath()).removeRecursively();
    QFile::remove(DisplayProfileCache::getCacheDatabasePath());
    writeScenes(Utilities::getVantorProfilePath(), sceneCount, 1);
    Utilities::saveCurrentDevice(kModel);
    VTProfileManager* store = VTProfileManager::instance();
    loadAllScenes(*store);
    const QList<ProfileInformation> listed = store->getManifestProfileNameList().value(kModel);
    if (listed.size() != sceneCount) {
        state.SkipWithError("not every scene was listed");
        return;
    }
    Utilities::saveDeviceConfig(kModel, listed.first().profileID, listed.first().folderPath);
    qsizetype widgets = 0;
    qsizetype buttons = 0;
    QList<ProfileInformation> shown;
    for (auto _ : state) {
        auto panel = std::make_unique<VTDeviceProfileManageWidget>();
        panel->resize(200, 700);
        panel->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        widgets = panel->findChildren<QWidget*>().size();
        buttons = panel->sceneButtons().size();
        shown = panel->getProfileInformationList();
        panel.reset();
        state.ResumeTiming();
    }
    // Built lazily or not, the panel must hold every scene in the store's order, the first one current.
    if (shown.size() != sceneCount || shown.first().profileID != listed.first().profileID
        || shown.last().profileID != listed.last().profileID)
        state.SkipWithError("the panel does not list every scene");
    state.counters["scenes"] = sceneCount;
    state.counters["widgets"] = double(widgets);
    state.counters["scene_buttons"] = double(buttons);
    VTProfileManager::release();
}

} // namespace

int main(int argc, char** argv)
{
    // Taken out before the benchmark library sees the arguments, since it refuses options it does not know.
    std::vector<int> counts {1, 10, 100, 1000};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--scenes=", 0) != 0)
            continue;
        counts = {std::max(1, std::atoi(argument.c_str() + 9))};
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    const auto each = [&counts](benchmark::internal::Benchmark* benchmark) {
        benchmark->ArgName("scenes");
        for (int count : counts)
            benchmark->Arg(count);
    };
    each(benchmark::RegisterBenchmark("BM_LoadAllMainProfiles", BM_LoadAllMainProfiles)->Unit(benchmark::kMillisecond));
    // The ratio of 1,000 scenes to 100 in one run; with --scenes=N, of 10 N to N.
    benchmark::RegisterBenchmark("BM_LoadTenfoldInTurn", BM_LoadTenfoldInTurn)
        ->ArgName("fewer")
        ->Arg(counts.size() == 1 ? counts.front() : 100)
        ->Iterations(21)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    each(benchmark::RegisterBenchmark("BM_SwitchPage", BM_SwitchPage)->Unit(benchmark::kMicrosecond));
    each(benchmark::RegisterBenchmark("BM_ScenePanel", BM_ScenePanel)->Unit(benchmark::kMillisecond));
    return vt::bench::runBenchmarks(argc, argv);
}
