// Soundboard keys of a virtual keypad played by the device router on the test's own sound server: what sounds is
// read from the server's stream list, what the key shows from its state.

#include "devices/vtactioncanvaswidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "profiles/actionuuids.h"
#include "profiles/utilities.h"
#include "support/fakepluginhostservices.h"
#include "support/pulseaudiodaemon.h"
#include "support/testenvironment.h"
#include "support/tonefile.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");

} // namespace

class TestSoundboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void playModes_data();
    void playModes();
    void anotherSoundStopsTheFirst();
    void overlappingPlayersAreBoundedAndReleased();
    void itemOfAMultiActionPlaysWithoutAKeyPicture();
    void volumeChangeReachesOnlyTheKeysPlayingSound();

private:
    int soundingStreams() const;
    // The loudest sample the sink plays over a fifth of a second (0 to 32767); -1 when it cannot be recorded.
    int soundingPeak() const;
    void placeSound(VTActionCanvasLabel* tile, const QString& actionID, const QString& path, int mode);

    vt::test::PulseAudioDaemon m_daemon;
    QTemporaryDir m_dir;
    QString m_shortTone;
    QString m_longTone;
    std::unique_ptr<vt::test::FakePluginHostServices> m_services;
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<VTActionCanvasWidget> m_router;
    VTActionCanvasLabel* m_tileA = nullptr;
    VTActionCanvasLabel* m_tileB = nullptr;
    VTActionCanvasLabel* m_routine = nullptr;
};

void TestSoundboard::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // The daemon comes first: the sound backend finds its server when it starts.
    QVERIFY(m_daemon.start());
    m_shortTone = m_dir.filePath(QStringLiteral("short.wav"));
    m_longTone = m_dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(vt::test::writeToneFile(m_shortTone, 300));
    // Long enough to outlast every wait of a test on a loaded machine: twelve presses that each wait for the sound
    // server took more than eight seconds in one run, and the first sounds ended under the test.
    QVERIFY(vt::test::writeToneFile(m_longTone, 120000));

    QDir(m_dir.path()).mkpath(QStringLiteral("devices"));
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_dir.filePath(QStringLiteral("devices"))));
    m_services = std::make_unique<vt::test::FakePluginHostServices>();
    Utilities::saveCurrentDevice(kModel);
    m_keypad = std::make_unique<VirtualKeypad>(kModel, QStringLiteral("S1"));
    QVERIFY(m_keypad->start(m_dir.filePath(QStringLiteral("devices"))));
    m_router = std::make_unique<VTActionCanvasWidget>();
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kModel);
    VTDevice* device = m_router->onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    m_router->updateCurrentWidgetDisplay(kModel, QString(), false);
    const QList<VTActionCanvasLabel*> tiles = m_router->getAllActionCanvasLabel();
    QVERIFY(tiles.size() >= 3);
    m_tileA = tiles.at(0);
    m_tileB = tiles.at(1);
    m_routine = tiles.at(2);
}

void TestSoundboard::cleanupTestCase()
{
    m_router.reset();
    m_keypad.reset();
    m_services.reset();
    m_daemon.stop();
}

void TestSoundboard::cleanup()
{
    m_router->stopAudioPlay(QString());
    QTRY_COMPARE(m_tileA->getState(), 0);
}

int TestSoundboard::soundingStreams() const
{
    // A stopped player may keep its stream open, paused ("corked"): only streams that run count as sounding.
    QString inputs;
    m_daemon.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}, &inputs);
    return int(inputs.count(QStringLiteral("Corked: no")));
}

int TestSoundboard::soundingPeak() const
{
    // The sink's monitor carries the mix of every stream, after each player's own volume.
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
        {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
            QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
            QStringLiteral("vt_test_sink.monitor")});
    if (!recorder.waitForStarted(5000))
        return -1;
    QByteArray samples;
    const qsizetype wanted = 44100 * 2 / 5;
    while (samples.size() < wanted && recorder.waitForReadyRead(5000))
        samples += recorder.readAllStandardOutput();
    recorder.kill();
    recorder.waitForFinished();
    int peak = 0;
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(qint16(quint8(samples.at(i)) | quint8(samples.at(i + 1)) << 8))));
    return peak;
}

void TestSoundboard::placeSound(VTActionCanvasLabel* tile, const QString& actionID, const QString& path, int mode)
{
    ActionData record;
    record.uuid = vt::actions::kSoundboardPlayAudio;
    record.actionID = actionID;
    record.settings = QJsonObject {{"path", path}, {"volume", 40}, {"outputType", ""}, {"actionType", mode}};
    record.states = QJsonArray {QJsonObject {{"Image", ""}}, QJsonObject {{"Image", ""}}};
    tile->setActionData(record);
}

void TestSoundboard::playModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shortTone");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("streams");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("overlapping");
    QTest::addColumn<int>("pictures");

    QTest::newRow("play/stop: a press plays") << 0 << false << 1 << 1 << 1 << 0 << 1;
    QTest::newRow("play/stop: the next press stops") << 0 << false << 2 << 0 << 0 << 0 << 2;
    QTest::newRow("play/stop: a third press plays again") << 0 << false << 3 << 1 << 1 << 0 << 3;
    QTest::newRow("play/stop: a sound that ends shows silence") << 0 << true << 1 << -1 << 0 << 0 << 2;
    QTest::newRow("play/overlap: three presses sound at once") << 1 << false << 3 << 3 << 1 << 2 << 1;
    QTest::newRow("play/replay: the next press restarts") << 2 << false << 2 << 1 << 1 << 0 << 1;
    QTest::newRow("loop/stop: a press loops") << 3 << true << 1 << 1 << 1 << 0 << 1;
    QTest::newRow("loop/stop: the next press stops") << 3 << true << 2 << 0 << 0 << 0 << 2;
    QTest::newRow("unknown mode plays nothing") << 7 << false << 1 << 0 << 0 << 0 << 0;
}

void TestSoundboard::playModes()
{
    QFETCH(int, mode);
    QFETCH(bool, shortTone);
    QFETCH(int, presses);
    QFETCH(int, streams);
    QFETCH(int, state);
    QFETCH(int, overlapping);
    QFETCH(int, pictures);

    placeSound(m_tileA, QStringLiteral("sound-a"), shortTone ? m_shortTone : m_longTone, mode);
    QCOMPARE(m_tileA->getState(), 0);
    QSignalSpy changes(m_tileA, &VTActionCanvasLabel::tryToUpdateChoosingLabelPixmap);
    for (int press = 1; press <= presses; ++press) {
        const int before = soundingStreams();
        m_router->startAudioPlay(m_tileA, -1);
        // Each press has reached the sound server before the next one comes.
        if (press < presses)
            QTRY_VERIFY(soundingStreams() != before);
    }
    // -1: a sound that reached its end may leave its stream running on the server; the key tells it ended.
    if (streams >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(soundingStreams(), streams, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_tileA->getState(), state, 5000);
    QCOMPARE(m_router->overlappingPlayerCount(), overlapping);
    // Each change between the playing and the silent state was shown once.
    QTRY_COMPARE(changes.count(), pictures);
    if (mode == 3 && state == 1) {
        // Well past the tone's own length it still sounds.
        QSignalSpy changed(m_tileA, &VTActionCanvasLabel::tryToUpdateChoosingLabelPixmap);
        QVERIFY(!changed.wait(1200));
        QCOMPARE(soundingStreams(), 1);
        QCOMPARE(m_tileA->getState(), 1);
    }

    // A stop of everything silences all of them and the key shows its first state again.
    m_router->stopAudioPlay(QString());
    if (streams >= 0)
        QTRY_COMPARE(soundingStreams(), 0);
    QTRY_COMPARE(m_tileA->getState(), 0);
    QCOMPARE(m_router->overlappingPlayerCount(), 0);
}

void TestSoundboard::anotherSoundStopsTheFirst()
{
    placeSound(m_tileA, QStringLiteral("sound-a"), m_longTone, 0);
    placeSound(m_tileB, QStringLiteral("sound-b"), m_longTone, 0);
    m_router->startAudioPlay(m_tileA, -1);
    QTRY_COMPARE(m_tileA->getState(), 1);
    m_router->startAudioPlay(m_tileB, -1);
    QTRY_COMPARE(m_tileB->getState(), 1);
    QCOMPARE(m_tileA->getState(), 0);
    QTRY_COMPARE(soundingStreams(), 1);

    // A stop request for the sound that no longer plays leaves the playing one alone.
    m_router->stopAudioPlay(QStringLiteral("sound-a"));
    QCOMPARE(m_tileB->getState(), 1);
    QTRY_COMPARE(soundingStreams(), 1);
    m_router->stopAudioPlay(QStringLiteral("sound-b"));
    QTRY_COMPARE(m_tileB->getState(), 0);
}

void TestSoundboard::overlappingPlayersAreBoundedAndReleased()
{
    // Pressed far more often than players are kept: the oldest are stopped, never more than the bound sound.
    // A dozen pipelines starting one after another on a loaded machine: the sound system's client library was seen
    // to hold one of them for up to half a minute before it played, so each press may wait that long.
    placeSound(m_tileA, QStringLiteral("sound-a"), m_longTone, 1);
    for (int press = 0; press < 12; ++press) {
        m_router->startAudioPlay(m_tileA, -1);
        QTRY_COMPARE_WITH_TIMEOUT(m_tileA->getState(), 1, 45000);
        QTRY_VERIFY_WITH_TIMEOUT(soundingStreams() >= qMin(press + 1, 9), 45000);
    }
    QCOMPARE(m_router->overlappingPlayerCount(), 8);
    QTRY_COMPARE(soundingStreams(), 9);
    m_router->stopAudioPlay(QString());
    QTRY_COMPARE(soundingStreams(), 0);

    // Sounds that end by themselves give their players back.
    const QString second = m_dir.filePath(QStringLiteral("second.wav"));
    QVERIFY(vt::test::writeToneFile(second, 1000));
    placeSound(m_tileA, QStringLiteral("sound-a"), second, 1);
    for (int press = 0; press < 3; ++press) {
        m_router->startAudioPlay(m_tileA, -1);
        QTRY_COMPARE(m_tileA->getState(), 1);
    }
    QCOMPARE(m_router->overlappingPlayerCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_router->overlappingPlayerCount(), 0, 5000);
    QTRY_COMPARE(m_tileA->getState(), 0);
}

void TestSoundboard::itemOfAMultiActionPlaysWithoutAKeyPicture()
{
    ActionData record;
    record.uuid = vt::actions::kMultiActionRoutine;
    record.actionID = QStringLiteral("routine");
    const QJsonObject item {{"UUID", vt::actions::kSoundboardPlayAudio}, {"ActionID", "item-sound"},
        {"Settings", QJsonObject {{"path", m_longTone}, {"volume", 50}, {"actionType", 0}}}};
    const QJsonObject other {{"UUID", "com.example.other"}, {"ActionID", "other"}, {"Settings", QJsonObject {}}};
    record.actions = QJsonArray {other, item};
    m_routine->setActionData(record);

    // Only the soundboard item of a valid index plays.
    m_router->startAudioPlay(m_routine, 0);
    m_router->startAudioPlay(m_routine, 2);
    m_router->startAudioPlay(m_routine, -1);
    QCOMPARE(soundingStreams(), 0);
    m_router->startAudioPlay(m_routine, 1);
    QTRY_COMPARE(soundingStreams(), 1);
    QCOMPARE(m_routine->getState(), 0);
    // The same item pressed again in play/stop mode stops it.
    m_router->startAudioPlay(m_routine, 1);
    QTRY_COMPARE(soundingStreams(), 0);
}

void TestSoundboard::volumeChangeReachesOnlyTheKeysPlayingSound()
{
    // The tone's peak is 8000; the key plays it at 40 %. The player's volume scales the samples linearly.
    const auto near = [](int peak, int expected) { return std::abs(peak - expected) <= expected / 5; };
    placeSound(m_tileA, QStringLiteral("sound-a"), m_longTone, 0);
    m_router->startAudioPlay(m_tileA, -1);
    QTRY_VERIFY_WITH_TIMEOUT(near(soundingPeak(), 3200), 5000);

    // Another key's sound and a request without a key leave it as it was.
    Q_EMIT m_tileB->sigAdjustAudioPlayVolume(m_tileB, QStringLiteral("sound-b"), 0.9);
    m_router->adjustAudioPlayVolume(nullptr, QStringLiteral("sound-a"), 0.9);
    for (int recording = 0; recording < 3; ++recording)
        QVERIFY(near(soundingPeak(), 3200));

    // The key's own request changes the playing sound at once.
    Q_EMIT m_tileA->sigAdjustAudioPlayVolume(m_tileA, QStringLiteral("sound-a"), 0.75);
    QTRY_VERIFY_WITH_TIMEOUT(near(soundingPeak(), 6000), 5000);
    QCOMPARE(soundingStreams(), 1);
}

QTEST_MAIN(TestSoundboard)
#include "tst_soundboard.moc"
