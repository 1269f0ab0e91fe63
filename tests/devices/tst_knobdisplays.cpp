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

// Two pictures as alike as two encodings of one picture.
bool samePicture(const QByteArray& a, const QByteArray& b)
{
    return vt::test::meanDifference(QImage::fromData(a), QImage::fromData(b)) < 1.0;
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
        for (VTActionCanvasLabel* knob : std::as_const(knobs)) {
            QObject::connect(knob, &VTActionCanvasLabel::sigSendImageData, &keypad,
                [this](const QString&, int location, int, int, const QByteArray& jpeg) {
                    sent[location] = jpeg;
                    ++sends[location];
                });
        }
        return QTest::qWaitFor([this] { return keypad.isConnected(); }, 5000);
    }

    // Waits until the keypad shows the picture the tile sent last, whatever the view sent before it.
    bool showsWhatWasSent(const VTActionCanvasLabel* tile)
    {
        const int location = tile->getLocation();
        return QTest::qWaitFor(
            [&] { return !sent.value(location).isEmpty() && keypad.keyImage(location) == sent.value(location); }, 5000);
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
        sent.remove(tile->getLocation());
        tile->updateThisPixmap();
        tile->sendThisPixmap();
        return showsWhatWasSent(tile);
    }

    VirtualKeypad keypad;
    VTActionCanvasWidget router;
    VTDevice* device = nullptr;
    QList<VTActionCanvasLabel*> knobs;
    // The picture each knob sent last, and how many it sent, by location.
    QHash<int, QByteArray> sent;
    QHash<int, int> sends;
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
    QVERIFY(bench.showsWhatWasSent(knob));
    const QByteArray before = bench.sent.value(knob->getLocation());

    QVERIFY(bench.keypad.turnKnob(knob->getLocation(), true));
    QTRY_COMPARE_WITH_TIMEOUT(VolumeController().getMicrophoneVolume(), 42, 5000);
    QTRY_COMPARE(knob->getTmpDisplayString(), bar ? QString() : QStringLiteral("42%"));
    QTRY_VERIFY(bench.sent.value(knob->getLocation()) != before);
    QVERIFY(bench.showsWhatWasSent(knob));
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
    const int location = microphone->getLocation();
    const QByteArray before = bench.sent.value(location);
    const int sendsBefore = bench.sends.value(location);

    QVERIFY(setMicrophone(90, false));
    bench.router.onUpdateActionProgressDisplay(bench.device);
    QCOMPARE(bench.sends.value(location) > sendsBefore, redrawn);
    if (redrawn) {
        QVERIFY(bench.sent.value(location) != before);
        QVERIFY(bench.showsWhatWasSent(microphone));
    }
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
    const QByteArray unmuted = bench.sent.value(location);
    const int otherSends = bench.sends.value(other->getLocation());
    const QImage mutedPicture(QStringLiteral(":/images/RV70_micUnmuteDefaultAction-off.png"));
    QVERIFY(!mutedPicture.isNull());

    QVERIFY(bench.keypad.pressKnob(location));
    QTRY_VERIFY_WITH_TIMEOUT(VolumeController().isMicrophoneMute(), 5000);
    QTRY_VERIFY(bench.sent.value(location) != unmuted);
    QVERIFY(bench.showsWhatWasSent(microphone));
    QTRY_VERIFY(bench.sends.value(other->getLocation()) > otherSends);
    const QImage shown = QImage::fromData(bench.keypad.keyImage(location));
    const QImage expected = mutedPicture.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(vt::test::meanDifference(shown, expected) < vt::test::meanDifference(QImage::fromData(unmuted), expected),
        "the muted knob does not show the muted microphone picture");
    QVERIFY(other->getTmpBackgroundImage().isEmpty());

    QVERIFY(bench.keypad.releaseKnob(location));
    QVERIFY(bench.keypad.pressKnob(location));
    QTRY_VERIFY_WITH_TIMEOUT(!VolumeController().isMicrophoneMute(), 5000);
    QTRY_VERIFY(samePicture(bench.sent.value(location), unmuted));
    QVERIFY(bench.showsWhatWasSent(microphone));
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
    const QByteArray speaking = bench.sent.value(volume->getLocation());
    const QByteArray microphoneBefore = bench.sent.value(microphone->getLocation());
    const int microphoneSends = bench.sends.value(microphone->getLocation());

    QVERIFY(m_sound.pactl({QStringLiteral("set-sink-mute"), sink, QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(VolumeController().isLoudspeakerMute(), 5000);
    bench.router.onUpdateKnobPressedDisplay(bench.device);
    QVERIFY(!volume->getTmpTopPictureImage().isEmpty());
    QVERIFY(bench.sent.value(volume->getLocation()) != speaking);
    QVERIFY(bench.showsWhatWasSent(volume));
    // Every knob is drawn again; the microphone's picture stays as it was.
    QVERIFY(bench.sends.value(microphone->getLocation()) > microphoneSends);
    QVERIFY(samePicture(bench.sent.value(microphone->getLocation()), microphoneBefore));

    QVERIFY(m_sound.pactl({QStringLiteral("set-sink-mute"), sink, QStringLiteral("0")}));
    QTRY_VERIFY_WITH_TIMEOUT(!VolumeController().isLoudspeakerMute(), 5000);
    bench.router.onUpdateKnobPressedDisplay(bench.device);
    QVERIFY(samePicture(bench.sent.value(volume->getLocation()), speaking));
    QVERIFY(bench.showsWhatWasSent(volume));
}

QTEST_MAIN(TestKnobDisplays)
#include "tst_knobdisplays.moc"
