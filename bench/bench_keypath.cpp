// The device main road of the key tiles: a key report arriving on the device object routed to the tile's dispatch
// entry point, and a page change from the page bar's announcement to the last key image queued on the device (actions
// on every key, the device open against a local socket that takes the bytes).
//
// The catalogue has no routable model with 32 keys; the largest one, Velk-RV90 (18 keys and knobs and 7 buttons),
// stands in for it beside the 15-key Vantor[L714V2].

#include "benchdevice.h"
#include "benchmain.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "devices/vtpages.h"
#include "editions/jpegladder.h"
#include "editions/keypictureformat.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/picturedifference.h"
#include "tiles/keypicturecomposer.h"
#include "tiles/vtactioncanvaslabel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

using vt::bench::DeviceFixture;
using vt::bench::fullPage;
using vt::bench::PictureWatch;
using vt::bench::ReceivedPictures;

void keyPath(benchmark::State& state, const QString& modelKey, int code, bool withAction)
{
    DeviceFixture fixture;
    if (!fixture.open(modelKey)) {
        state.SkipWithError("the device did not open");
        return;
    }
    // With an action on the key, a model that reports releases resends its picture on a press (shrunk) and on a
    // release before the action is dispatched; without one, only the routing is measured.
    const int location = Utilities::mapToSoftwareLocation(modelKey, code);
    VTActionCanvasLabel* key = nullptr;
    for (VTActionCanvasLabel* tile : fixture.view->getActionCanvasLabelList()) {
        if (tile->getLocation() == location)
            key = tile;
    }
    if (!key) {
        state.SkipWithError("the model has no key at the code's location");
        return;
    }
    if (withAction) {
        ActionData record;
        record.uuid = QStringLiteral("com.corvel.vantor.system.hotkey");
        record.name = QStringLiteral("Hotkey");
        record.states = QJsonArray {QJsonObject {{"Title", QStringLiteral("Key")}}};
        key->setActionData(record);
    }
    // What every round must do, counted as it happens: the dispatch entries the key was called at (any other key
    // called is a fault), and the pictures it sent, in order.
    int entries = 0;
    int strayEntries = 0;
    QStringList actions;
    VTActionCanvasLabel::setEntryObserver([&](VTActionCanvasLabel* tile, const QString&, const QVariantList&) {
        if (tile != key) {
            ++strayEntries;
            return;
        }
        ++entries;
        actions.append(tile->getActionData().uuid);
    });
    QList<QByteArray> pictures;
    QObject::connect(key, &VTActionCanvasLabel::sigSendImageData, key,
        [&pictures](QString, int, int, int, QByteArray picture) { pictures.append(picture); });
    const auto round = [&] {
        entries = 0;
        actions.clear();
        pictures.clear();
        // The device object's own signal, as its reader raises it on the main thread.
        Q_EMIT fixture.device->sigHandleKeyEvents(code, 1);
        Q_EMIT fixture.device->sigHandleKeyEvents(code, 0);
    };

    // The first round, checked whole: the key reached on the press and the release, with its own action, and the
    // pictures it sent are its picture shrunk for the press and its picture for the release.
    round();
    const int expectedEntries = entries;
    const QList<QByteArray> expectedPictures = pictures;
    const QString expectedAction = withAction ? key->getActionData().uuid : QString();
    if (expectedEntries < 2 || strayEntries != 0
        || std::any_of(actions.cbegin(), actions.cend(), [&](const QString& uuid) { return uuid != expectedAction; })) {
        state.SkipWithError("the press and release did not both reach the key with its action");
        VTActionCanvasLabel::setEntryObserver({});
        return;
    }
    if (!expectedPictures.isEmpty()) {
        const QImage released = PictureWatch::decode(expectedPictures.last());
        const QImage held = PictureWatch::decode(expectedPictures.first());
        const QImage shown = JpegLadder::rotated(
            KeyPictureComposer::compose(key->getPictureRecipe(true)), KeyPictureFormat::getKeyImageRotation(modelKey));
        if (expectedPictures.size() != 2 || vt::test::meanDifference(released, shown) > 6.0
            || vt::test::meanDifference(held, released) < 1.0) {
            state.SkipWithError("the key did not send its shrunk picture on the press and its picture on the release");
            VTActionCanvasLabel::setEntryObserver({});
            return;
        }
    }

    bool same = true;
    for (auto _ : state) {
        round();
        // Every round as the first: a regression that sends nothing or calls nothing shows here, not as a speed-up.
        same = same && entries == expectedEntries && pictures == expectedPictures && strayEntries == 0;
    }
    VTActionCanvasLabel::setEntryObserver({});
    if (!same)
        state.SkipWithError("a round did not reach the key or send its pictures as the first one did");
    state.counters["entries"] = expectedEntries;
    state.counters["pictures"] = double(expectedPictures.size());
    state.SetItemsProcessed(state.iterations() * 2);
}

void pageChange(benchmark::State& state, const QString& modelKey)
{
    DeviceFixture fixture;
    if (!fixture.open(modelKey, true)) {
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
    ReceivedPictures received(*fixture.keypad);
    received.settle();
    const auto change = [&](const QString& page) {
        refreshed = false;
        received.reset();
        fixture.view->onPageChanged(page);
        // The refresh is scheduled on the event loop; it queues every key image before it returns.
        while (!refreshed)
            QCoreApplication::processEvents();
    };
    // What the keypad shows after each page's first change, and how many pictures brought it (a knob's display may
    // take several): a picture on every key with a display, of its page's title, each differing from the same key's
    // picture on the other page.
    QHash<int, QByteArray> expected[2];
    int images[2] = {0, 0};
    const QString titles[2] = {QStringLiteral("One"), QStringLiteral("Two")};
    for (const int page : {1, 0}) {
        change(page == 0 ? mainName : second);
        if (!received.waitForRound()) {
            state.SkipWithError("the keypad got no finished refresh");
            return;
        }
        expected[page] = received.shown();
        images[page] = received.images();
        const QList<VTActionCanvasLabel*> tiles = fixture.view->getActionCanvasLabelList();
        if (expected[page].isEmpty() || received.images() < expected[page].size()
            || !std::all_of(tiles.cbegin(), tiles.cend(),
                [&](VTActionCanvasLabel* tile) { return tile->getActionData().name == titles[page]; })) {
            state.SkipWithError("a page change did not show its page on the keys, one picture each");
            return;
        }
    }
    for (auto it = expected[0].cbegin(); it != expected[0].cend(); ++it) {
        if (expected[1].value(it.key()) == it.value()) {
            state.SkipWithError("a key shows the same picture on both pages");
            return;
        }
    }
    VTActionCanvasLabel* first = fixture.view->getActionCanvasLabelList().first();
    const QImage shown = JpegLadder::rotated(
        KeyPictureComposer::compose(first->getPictureRecipe(true)), KeyPictureFormat::getKeyImageRotation(modelKey));
    const double difference = std::accumulate(
        expected[0].cbegin(), expected[0].cend(), 255.0, [&shown](double least, const QByteArray& picture) {
            return std::min(least, vt::test::meanDifference(PictureWatch::decode(picture), shown));
        });
    if (difference > 6.0) {
        state.SkipWithError("no key shows the picture its page gives the first key");
        return;
    }

    bool onSecond = false;
    bool same = true;
    for (auto _ : state) {
        change(onSecond ? mainName : second);
        onSecond = !onSecond;
        state.PauseTiming();
        // Every round the keypad receives the page's pictures, each key's once, as the first change to it sent them.
        // Waiting for them also lets the write thread drain, so one round's images do not queue behind the last's.
        const int page = onSecond ? 1 : 0;
        same = same && received.waitForRound() && received.images() == images[page]
            && received.shown() == expected[page];
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("a page change did not bring the keypad every key's picture of its page");
    state.counters["keys"] = double(expected[0].size());
    state.counters["pictures"] = images[0];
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
