// The whole program as a user starts it: from the process start to the first full refresh of an attached virtual
// keypad (with the program's processor time and resident memory then), and its resident memory and CPU use while it
// sits idle with that keypad for a minute. The keypad lives in this process and tells when the program's refresh
// reached it, so the figure is the real start.

#include "../benchload.h"
#include "editions/modelcatalogue.h"
#include "platform/device/deviceprotocol.h"
#include "virtualkeypad.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

const QString Model = QStringLiteral("Velk-RV50");

bool refreshed(const VirtualKeypad& keypad)
{
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands()) {
        if (command.command == DeviceProtocol::ClearAll)
            return true;
    }
    return false;
}

void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 cpuTicks(qint64 pid);

// One start of the program in a fresh home folder with a keypad attached; false when the refresh never came.
struct Run
{
    explicit Run(const QString& existingHome = QString())
        : homePath(existingHome.isEmpty() ? ownHome.path() : existingHome)
    { }

    QTemporaryDir ownHome;
    QString homePath;
    QProcess process;
    std::unique_ptr<VirtualKeypad> keypad;
    double cpuSecondsToRefresh = 0;

    bool start(double* secondsToRefresh)
    {
        const QDir home(homePath);
        const QString devices = home.filePath(QStringLiteral("devices"));
        const QString runtime = home.filePath(QStringLiteral("run"));
        QDir().mkpath(devices);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        keypad = std::make_unique<VirtualKeypad>(Model, QStringLiteral("BENCH"));
        if (!keypad->start(devices))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("VANTOR_VIRTUAL_DEVICES"), devices);
        process.setProcessEnvironment(environment);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());

        // Asleep until the keypad decodes a message, the program ends or the bound passes: a loop polling here
        // would take a core from the program it times.
        QEventLoop waiting;
        bool cleared = false;
        QObject::connect(keypad.get(), &VirtualKeypad::messageDecoded, &waiting, [&](quint8 command, quint16) {
            if (command == DeviceProtocol::ClearAll) {
                cleared = true;
                waiting.quit();
            }
        });
        QObject::connect(&process, &QProcess::finished, &waiting, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &waiting, &QEventLoop::quit);
        QTimer::singleShot(15000, &waiting, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vantor"), QStringList());
        if (!refreshed(*keypad) && process.state() != QProcess::NotRunning)
            waiting.exec();
        *secondsToRefresh = timer.nsecsElapsed() / 1e9;
        // The program's own processor time up to its first refresh: the fixed wait before it connects is asleep.
        cpuSecondsToRefresh = double(cpuTicks(process.processId())) / double(sysconf(_SC_CLK_TCK));
        return (cleared || refreshed(*keypad)) && keypad->isConnected();
    }

    ~Run()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    // After the command name: state is field 3 of the file, utime 14 and stime 15.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Starts the program; a start that brings the keypad no refresh skips the benchmark.
bool started(benchmark::State& state, Run& run, double* secondsToRefresh)
{
    if (run.start(secondsToRefresh))
        return true;
    state.SkipWithError("the keypad got no refresh from the program");
    return false;
}

// The folder of a home's scenes, found as the folder that holds the scene folders a first start made.
QString scenesFolder(const QString& home)
{
    QDirIterator folders(
        home, {QStringLiteral("*.vtProfile")}, QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QFileInfo scene(folders.next());
        if (!scene.absolutePath().contains(QStringLiteral(".vtProfile")))
            return scene.absolutePath();
    }
    return QString();
}

// count more scenes of the keypad's model beside the first start's, each with six pages of an action per key.
bool addScenes(const QString& folder, int count)
{
    const QString modelKey = Model;
    for (int scene = 0; scene < count; ++scene) {
        const QString main
            = QStringLiteral("BENCH%1-0000-0000-0000-000000000000.vtProfile").arg(scene, 4, 10, QLatin1Char('0'));
        QJsonArray pages {main};
        const auto write = [](const QString& path, const QJsonObject& manifest) {
            QDir().mkpath(path + QStringLiteral("/Images"));
            QFile file(path + QStringLiteral("/manifest.json"));
            return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(manifest).toJson()) > 0;
        };
        const auto actions = [&](int page) {
            QJsonObject keys;
            for (int key = 0; key < 8; ++key) {
                keys.insert(QStringLiteral("%1,%2").arg(key % 4).arg(key / 4),
                    QJsonObject {
                        {"ActionID", QStringLiteral("b%1-%2-%3-0000-0000-000000000000").arg(scene).arg(page).arg(key)},
                        {"Name", "Hotkey"}, {"UUID", "com.corvel.vantor.system.hotkey"},
                        {"States", QJsonArray {QJsonObject {{"Title", QStringLiteral("S%1").arg(scene)}}}}});
            }
            return keys;
        };
        for (int page = 1; page < 6; ++page) {
            const QString name = QStringLiteral("BPAGE%1%2-0000-0000-0000-000000000000.vtProfile")
                                     .arg(scene, 4, 10, QLatin1Char('0'))
                                     .arg(page);
            pages.append(name);
            if (!write(folder + "/" + main + "/profiles/" + name,
                    {{"Actions", actions(page)}, {"DeviceUUID", modelKey}, {"Name", ""}, {"Version", "1.0"}}))
                return false;
        }
        if (!write(folder + "/" + main,
                {{"Actions", actions(0)}, {"DeviceUUID", modelKey}, {"Name", QStringLiteral("Scene %1").arg(scene)},
                    {"Version", "1.0"}, {"Pages", QJsonObject {{"Current", main}, {"Pages", pages}}}}))
            return false;
    }
    return true;
}

enum class Start
{
    First,
    Later,
    LaterWithScenes
};

// The time from a start to the keypad's first refresh, in a fresh home for the first start and otherwise in one
// home that a first start filled before the timing; with scenes, that many more (the argument) are written there.
void BM_Start(benchmark::State& state, Start start)
{
    QTemporaryDir home;
    double seconds = 0;
    if (start != Start::First) {
        Run first(home.path());
        if (!started(state, first, &seconds))
            return;
    }
    if (start == Start::LaterWithScenes) {
        const QString folder = scenesFolder(home.path());
        if (folder.isEmpty() || !addScenes(folder, int(state.range(0)))) {
            state.SkipWithError("the scenes could not be written");
            return;
        }
    }
    double resident = 0;
    std::vector<double> cpu;
    std::vector<double> residents;
    for (auto _ : state) {
        Run run(start == Start::First ? QString() : home.path());
        if (!started(state, run, &seconds))
            return;
        state.SetIterationTime(seconds);
        resident = residentMegabytes(run.process.processId());
        cpu.push_back(run.cpuSecondsToRefresh);
        residents.push_back(resident);
    }
    // The processor time and resident memory at the first refresh, medians of the starts.
    state.counters["cpu_ms_p50"] = median(cpu) * 1e3;
    state.counters["resident_MB_p50"] = median(residents);
    if (start == Start::LaterWithScenes) {
        state.counters["scenes"] = double(state.range(0));
        state.counters["resident_MB"] = resident;
    }
}

struct StartCase
{
    const char* name;
    Start start;
    std::vector<int> moreScenes;
};

const StartCase kStartCases[] = {
    // The very first start: the data folder, the default scenes and plugins are made on the way.
    {"BM_StartToFirstRefresh", Start::First, {}},
    // Every later start, with the scenes and plugins of the first in place.
    {"BM_LaterStartToFirstRefresh", Start::Later, {}},
    // A later start with that many more scenes in the data folder: what loading and listing them adds to a start.
    {"BM_LaterStartWithScenes", Start::LaterWithScenes, {10, 1000}},
};

bool registerStartCases()
{
    for (const StartCase& entry : kStartCases) {
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(entry.name, BM_Start, entry.start);
        registered->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
        if (!entry.moreScenes.empty())
            registered->ArgName("scenes");
        for (int scenes : entry.moreScenes)
            registered->Arg(scenes);
    }
    return true;
}
// Registered here, so the starts run before the idle minute as they always did.
const bool kStartCasesRegistered = registerStartCases();

void BM_IdleMinute(benchmark::State& state)
{
    for (auto _ : state) {
        Run run;
        double seconds = 0;
        if (!started(state, run, &seconds))
            return;
        // Settle the first second's work (page bar, plugins), then watch a minute of nothing happening.
        spin(5000);
        const qint64 pid = run.process.processId();
        const qint64 before = cpuTicks(pid);
        QElapsedTimer timer;
        timer.start();
        spin(60000);
        const qint64 after = cpuTicks(pid);
        const double wallSeconds = timer.nsecsElapsed() / 1e9;
        state.counters["idle_cpu_percent"] = 100.0 * (after - before) / double(sysconf(_SC_CLK_TCK)) / wallSeconds;
        state.counters["resident_MB"] = residentMegabytes(pid);
        state.counters["keypad_connected"] = run.keypad->isConnected() ? 1 : 0;
    }
}
BENCHMARK(BM_IdleMinute)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    vt::bench::runWithLoad();
    benchmark::Shutdown();
    return 0;
}
