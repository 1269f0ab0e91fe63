#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "platform/system/volumecontroller.h"
#include "plugins/vtpluginmanager.h"
#include "support/picturedifference.h"
#include "support/pulseaudiodaemon.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QtTest>

#include <algorithm>

namespace {

const QString kBrightness = QStringLiteral("com.corvel.vantor.device.brightness");
const QString kVolume = QStringLiteral("com.corvel.vantor.system.volume");
const QString kMicrophone = QStringLiteral("com.corvel.vantor.quickcontrol.microphone");
const QString kLevelBarModel = QStringLiteral("Velk-RV70");

QList<VTActionCanvasLabel*> knobTiles(const VTDeviceDisplayWidget* view)
{
    QList<VTActionCanvasLabel*> knobs;
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        if (tile->getController() == QLatin1String("Knob"))
            knobs.append(tile);
    }
    return knobs;
}

void giveAction(VTActionCanvasLabel* tile, const QString& uuid)
{
    ActionData action = tile->getActionData();
    action.uuid = uuid;
    action.controller = QStringLiteral("Knob");
    tile->setActionData(action);
    tile->setTmpDisplayString(QString());
}

QImage receivedPicture(const VirtualKeypad& keypad, int location)
{
    return QImage::fromData(keypad.keyImage(location));
}

// A keypad of the model plugged into a router of its own, the model's view on screen.
struct KnobBench
{
    explicit KnobBench(const QString& modelKey)
        : keypad(modelKey, QStringLiteral("K1"))
    { }
    ~KnobBench() { router.closeAllDeviceConnected(); }

    bool open(const QString& folder)
    {
        const ModelCatalogue::Model* model = keypad.model();
        if (!model || !keypad.start(folder))
            return false;
        device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
        if (!device || !device->isHidDeviceOpen())
            return false;
        router.updateCurrentWidgetDisplay(keypad.modelKey(), QString(), false);
        if (!router.getCurrentDisplayWidget())
            return false;
        knobs = knobTiles(router.getCurrentDisplayWidget());
        return QTest::qWaitFor([this] { return keypad.isConnected(); }, 5000);
    }

    // Opens, gives the first knobs these actions and waits until the keypad shows each of them.
    bool openWith(const QString& folder, const QStringList& actions)
    {
        if (!open(folder) || knobs.size() < actions.size())
            return false;
        for (int i = 0; i < actions.size(); ++i) {
            giveAction(knobs.at(i), actions.at(i));
            if (!show(knobs.at(i)))
                return false;
        }
        return true;
    }

    // Draws and sends the tile as the view does, and waits until the keypad shows it.
    bool show(VTActionCanvasLabel* tile)
    {
        QSignalSpy changed(&keypad, &VirtualKeypad::keyImageChanged);
        tile->updateThisPixmap();
        tile->sendThisPixmap();
        return QTest::qWaitFor([&] { return changed.contains({tile->getLocation()}); }, 5000);
    }

    VirtualKeypad keypad;
    VTActionCanvasWidget router;
    VTDevice* device = nullptr;
    QList<VTActionCanvasLabel*> knobs;
};

// The models whose layout has knobs, as the catalogue lists them.
QStringList modelsWithKnobs()
{
    QStringList keys;
    for (const QString& key : ModelCatalogue::instance().modelKeys()) {
        const ModelCatalogue::Model& model = *ModelCatalogue::instance().model(key);
        const bool knob = std::any_of(model.tiles.cbegin(), model.tiles.cend(),
            [](const ModelCatalogue::Tile& tile) { return tile.controller == QLatin1String("Knob"); });
        if (knob && model.hasUsbIds() && !model.family.isEmpty())
            keys.append(model.key);
    }
    return keys;
}

} // namespace

// The brightness shown on the knobs of the device-brightness action: after the settings page's slider and after a
// knob turn, on virtual keypads of a model with a text title and of the model whose knob panel draws level bars.
class TestKnobDisplays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void brightnessKnobsShowTheLevel_data();
    void brightnessKnobsShowTheLevel();
    void microphoneKnobFollowsATurn_data();
    void microphoneKnobFollowsATurn();
    void levelBarsAreRedrawnOnlyOnTheirPanel_data();
    void levelBarsAreRedrawnOnlyOnTheirPanel();
    void mutedMicrophoneShowsItsPicture();
    void mutedSpeakerShowsItsPicture();

private:
    bool setMicrophone(int percent, bool muted);

    vt::test::SocketFolder m_devicesFolder;
    vt::test::PulseAudioDaemon m_sound;
};

void TestKnobDisplays::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Before the first level is read: the sound client finds its server then.
    QVERIFY(m_sound.start());
    // The built-in actions, whose keys would otherwise show the picture of a removed plugin.
    QVERIFY(!VTPluginManager::instance()->getPrivatePluginsData().isEmpty());
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
}

void TestKnobDisplays::brightnessKnobsShowTheLevel_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<bool>("fromTheSlider");
    QTest::addColumn<bool>("titled");
    QTest::newRow("slider, titled knobs") << "Velk-RV50" << true << true;
    QTest::newRow("slider, level-bar panel is titled too") << "Velk-RV70" << true << true;
    QTest::newRow("knob turn, titled knobs") << "Velk-RV50" << false << true;
    QTest::newRow("knob turn, level-bar panel shows no text") << "Velk-RV70" << false << false;
}

void TestKnobDisplays::brightnessKnobsShowTheLevel()
{
    QFETCH(QString, modelKey);
    QFETCH(bool, fromTheSlider);
    QFETCH(bool, titled);

    VirtualKeypad keypad(modelKey, QStringLiteral("K1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    router.updateCurrentWidgetDisplay(modelKey, QString(), false);
    VTDeviceDisplayWidget* view = router.getCurrentDisplayWidget();
    QVERIFY(view);
    const QList<VTActionCanvasLabel*> knobs = knobTiles(view);
    QVERIFY(knobs.size() >= 2);
    giveAction(knobs.at(0), kBrightness);
    giveAction(knobs.at(1), kVolume);

    device->decreaseBrightness(100);
    device->increaseBrightness(35);
    const int level = device->getCurrentBrightness();
    QVERIFY(level > 0 && level < 100);
    if (fromTheSlider)
        router.onUpdateDeviceBrightnessDisplay();
    else
        router.onUpdateTmpDeviceBrightnessDisplay(device);

    QCOMPARE(knobs.at(0)->getTmpDisplayString(), titled ? QStringLiteral("%1%").arg(level) : QString());
    QCOMPARE(knobs.at(1)->getTmpDisplayString(), QString());
    router.closeAllDeviceConnected();
}

bool TestKnobDisplays::setMicrophone(int percent, bool muted)
{
    const QString source = QStringLiteral("vt_test_source");
    if (!m_sound.pactl({QStringLiteral("set-source-volume"), source, QStringLiteral("%1%").arg(percent)})
        || !m_sound.pactl(
            {QStringLiteral("set-source-mute"), source, muted ? QStringLiteral("1") : QStringLiteral("0")}))
        return false;
    return QTest::qWaitFor(
        [&] {
            const VolumeController volume;
            return volume.getMicrophoneVolume() == percent && volume.isMicrophoneMute() == muted;
        },
        5000);
}

void TestKnobDisplays::microphoneKnobFollowsATurn_data()
{
    QTest::addColumn<QString>("modelKey");
    for (const QString& key : modelsWithKnobs())
        QTest::newRow(qPrintable(key)) << key;
}

// A turn of a microphone knob changes the input level; the knob's picture on the keypad follows it, with the level
// as text on every model but the one that draws it as a bar.
void TestKnobDisplays::microphoneKnobFollowsATurn()
{
    QFETCH(QString, modelKey);
    QVERIFY(setMicrophone(40, false));
    KnobBench bench(modelKey);
    QVERIFY(bench.open(m_devicesFolder.path()));
    QVERIFY(!bench.knobs.isEmpty());
    VTActionCanvasLabel* knob = bench.knobs.first();
    giveAction(knob, kMicrophone);
    bench.router.onUpdateActionMicrophoneDisplay(bench.device);
    const bool bar = bench.keypad.model()->knobVolumeBar;
    QCOMPARE(knob->getTmpDisplayString(), bar ? QString() : QStringLiteral("40%"));
    QTRY_VERIFY(!bench.keypad.keyImage(knob->getLocation()).isEmpty());
    const QByteArray before = bench.keypad.keyImage(knob->getLocation());

    QVERIFY(bench.keypad.turnKnob(knob->getLocation(), true));
    QTRY_COMPARE_WITH_TIMEOUT(VolumeController().getMicrophoneVolume(), 42, 5000);
    QTRY_COMPARE(knob->getTmpDisplayString(), bar ? QString() : QStringLiteral("42%"));
    QTRY_VERIFY(bench.keypad.keyImage(knob->getLocation()) != before);
}

void TestKnobDisplays::levelBarsAreRedrawnOnlyOnTheirPanel_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<bool>("redrawn");
    QTest::newRow("level-bar panel") << kLevelBarModel << true;
    QTest::newRow("titled knobs") << "Velk-RV50" << false;
}

// The input level changes outside the program: a level event redraws the bar on the panel that has bars and sends
// nothing to another model's knobs.
void TestKnobDisplays::levelBarsAreRedrawnOnlyOnTheirPanel()
{
    QFETCH(QString, modelKey);
    QFETCH(bool, redrawn);
    QVERIFY(setMicrophone(20, false));
    KnobBench bench(modelKey);
    QVERIFY(bench.openWith(m_devicesFolder.path(), {kMicrophone, kBrightness}));
    VTActionCanvasLabel* microphone = bench.knobs.at(0);
    VTActionCanvasLabel* brightness = bench.knobs.at(1);
    const QByteArray before = bench.keypad.keyImage(microphone->getLocation());

    QVERIFY(setMicrophone(90, false));
    QSignalSpy changed(&bench.keypad, &VirtualKeypad::keyImageChanged);
    bench.router.onUpdateActionProgressDisplay(bench.device);
    // The slider's update reaches every model's brightness knob: once it has arrived, so has anything sent before.
    bench.router.onUpdateDeviceBrightnessDisplay();
    QTRY_VERIFY(changed.contains({brightness->getLocation()}));
    QCOMPARE(changed.contains({microphone->getLocation()}), redrawn);
    QCOMPARE(bench.keypad.keyImage(microphone->getLocation()) != before, redrawn);
}

// A press on the microphone knob of the level-bar panel mutes the input: the keypad shows the panel's muted
// microphone picture on that knob; a second press unmutes it and the knob's own picture comes back. The press
// redraws the panel's other knobs without a muted picture.
void TestKnobDisplays::mutedMicrophoneShowsItsPicture()
{
    QVERIFY(setMicrophone(50, false));
    KnobBench bench(kLevelBarModel);
    QVERIFY(bench.openWith(m_devicesFolder.path(), {kMicrophone, kBrightness}));
    VTActionCanvasLabel* microphone = bench.knobs.at(0);
    VTActionCanvasLabel* other = bench.knobs.at(1);
    const int location = microphone->getLocation();
    const QByteArray unmuted = bench.keypad.keyImage(location);
    const QImage mutedPicture(QStringLiteral(":/images/RV70_micUnmuteDefaultAction-off.png"));
    QVERIFY(!mutedPicture.isNull());

    QSignalSpy changed(&bench.keypad, &VirtualKeypad::keyImageChanged);
    QVERIFY(bench.keypad.pressKnob(location));
    QTRY_VERIFY_WITH_TIMEOUT(VolumeController().isMicrophoneMute(), 5000);
    QTRY_VERIFY(bench.keypad.keyImage(location) != unmuted);
    QTRY_VERIFY(changed.contains({other->getLocation()}));
    const QImage shown = receivedPicture(bench.keypad, location);
    const QImage expected = mutedPicture.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(vt::test::meanDifference(shown, expected) < vt::test::meanDifference(QImage::fromData(unmuted), expected),
        "the muted knob does not show the muted microphone picture");
    QVERIFY(other->getTmpBackgroundImage().isEmpty());

    QVERIFY(bench.keypad.releaseKnob(location));
    QVERIFY(bench.keypad.pressKnob(location));
    QTRY_VERIFY_WITH_TIMEOUT(!VolumeController().isMicrophoneMute(), 5000);
    QTRY_COMPARE(bench.keypad.keyImage(location), unmuted);
}

// With the speaker muted, a knob press event puts the panel's muted-speaker picture on its volume knobs and on no
// other knob; unmuted, the next event takes it away again.
void TestKnobDisplays::mutedSpeakerShowsItsPicture()
{
    const QString sink = QStringLiteral("vt_test_sink");
    QVERIFY(setMicrophone(50, false));
    KnobBench bench(kLevelBarModel);
    QVERIFY(bench.openWith(m_devicesFolder.path(), {kVolume, kMicrophone}));
    VTActionCanvasLabel* volume = bench.knobs.at(0);
    VTActionCanvasLabel* microphone = bench.knobs.at(1);
    const QByteArray speaking = bench.keypad.keyImage(volume->getLocation());
    const QByteArray microphoneBefore = bench.keypad.keyImage(microphone->getLocation());

    QVERIFY(m_sound.pactl({QStringLiteral("set-sink-mute"), sink, QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(VolumeController().isLoudspeakerMute(), 5000);
    QSignalSpy changed(&bench.keypad, &VirtualKeypad::keyImageChanged);
    bench.router.onUpdateKnobPressedDisplay(bench.device);
    QTRY_VERIFY(changed.contains({volume->getLocation()}) && changed.contains({microphone->getLocation()}));
    QVERIFY(bench.keypad.keyImage(volume->getLocation()) != speaking);
    QVERIFY(!volume->getTmpTopPictureImage().isEmpty());
    QCOMPARE(bench.keypad.keyImage(microphone->getLocation()), microphoneBefore);

    QVERIFY(m_sound.pactl({QStringLiteral("set-sink-mute"), sink, QStringLiteral("0")}));
    QTRY_VERIFY_WITH_TIMEOUT(!VolumeController().isLoudspeakerMute(), 5000);
    changed.clear();
    bench.router.onUpdateKnobPressedDisplay(bench.device);
    QTRY_VERIFY(changed.contains({volume->getLocation()}));
    QCOMPARE(bench.keypad.keyImage(volume->getLocation()), speaking);
}

QTEST_MAIN(TestKnobDisplays)
#include "tst_knobdisplays.moc"
