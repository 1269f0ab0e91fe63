/*
 * Checks volume reading and control against a PulseAudio daemon that the test starts for itself.
 * The cases put a test sink and source into a known state with pactl, then compare what the
 * controller or the websocket server reports. The daemon and its devices are shared by all cases,
 * so each one sets the values it relies on, and the case without a server has to run last.
 */
#include "platform/system/volumecontroller.h"
#include "platform/system/vtwebsocketserver.h"
#include "support/pulseaudiodaemon.h"
#include "support/testenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebSocket>

using vt::test::PulseAudioDaemon;

class TestVolumeController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_daemon.stop(); }

    void readsTheDefaultDevices();
    void microphoneMuteToggles();
    void microphoneStepsStayInRange_data();
    void microphoneStepsStayInRange();
    void websocketVolumeReply();
    // Last: it ends the daemon.
    void withoutServerAnswersUnavailable();

private:
    // Stopped twice in a full run, once by the last case and once by cleanupTestCase.
    PulseAudioDaemon m_daemon;
};

void TestVolumeController::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_daemon.start());
}

void TestVolumeController::readsTheDefaultDevices()
{
    QVERIFY(m_daemon.pactl({"set-sink-volume", "vt_test_sink", "37%"}));
    QVERIFY(m_daemon.pactl({"set-sink-mute", "vt_test_sink", "1"}));
    QVERIFY(m_daemon.pactl({"set-source-volume", "vt_test_source", "64%"}));
    const VolumeController volume;
    QCOMPARE(volume.getLoudspeakerVolume(), 37);
    QVERIFY(volume.isLoudspeakerMute());
    QCOMPARE(volume.getMicrophoneVolume(), 64);
    m_daemon.pactl({"set-sink-mute", "vt_test_sink", "0"});
    // The same controller object has to see a change made by another program after it was
    // constructed, so a value remembered from the start would fail here.
    QVERIFY(!volume.isLoudspeakerMute());
}

void TestVolumeController::microphoneMuteToggles()
{
    m_daemon.pactl({"set-source-mute", "vt_test_source", "0"});
    VolumeController volume;
    volume.toggleMicrophoneMute();
    QVERIFY(volume.isMicrophoneMute());
    QString mute;
    // Asks the daemon itself, so a controller that only flipped a flag of its own would not pass.
    QVERIFY(m_daemon.pactl({"get-source-mute", "vt_test_source"}, &mute));
    QVERIFY(mute.contains(QStringLiteral("yes")));
    volume.toggleMicrophoneMute();
    QVERIFY(!volume.isMicrophoneMute());
}

void TestVolumeController::microphoneStepsStayInRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << "50%" << true << 52;
    QTest::newRow("down") << "50%" << false << 48;
    // The step is 2, so 99 would become 101 and is held at 100; in the next row 1 would become -1
    // and is held at 0.
    QTest::newRow("up at the top") << "99%" << true << 100;
    QTest::newRow("down at the bottom") << "1%" << false << 0;
}

void TestVolumeController::microphoneStepsStayInRange()
{
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(int, expected);
    m_daemon.pactl({"set-source-volume", "vt_test_source", start});
    VolumeController volume;
    if (up)
        volume.increaseMicrophoneVolume(2);
    else
        volume.decreaseMicrophoneVolume(2);
    QCOMPARE(volume.getMicrophoneVolume(), expected);
}

void TestVolumeController::websocketVolumeReply()
{
    m_daemon.pactl({"set-sink-volume", "vt_test_sink", "25%"});
    m_daemon.pactl({"set-sink-mute", "vt_test_sink", "0"});
    VTWebsocketServer* server = VTWebsocketServer::instance();
    QList<std::pair<QWebSocket*, QString>> replies;
    connect(server, &VTWebsocketServer::sigGetSystemAudioVolume, this,
        [&replies](QWebSocket* socket, const QString& reply) {
            replies.append({socket, reply});
        });
    // On the heap so that it can be deleted while its request is still open. Neither socket is
    // ever connected; they only tell the two requests apart.
    auto* gone = new QWebSocket;
    QWebSocket asking;
    server->getSystemAudioVolume(gone);
    delete gone;
    // The event loop has not run since the first request, so that one is still unanswered when its
    // socket goes.
    server->getSystemAudioVolume(&asking);
    QTRY_COMPARE(replies.count(), 1);
    // The request of the socket that went before its answer is dropped.
    QCOMPARE(replies.at(0).first, &asking);
    const QJsonObject reply = QJsonDocument::fromJson(replies.at(0).second.toUtf8()).object();
    QCOMPARE(reply.value("event").toString(), QStringLiteral("getSystemAudioVolume"));
    QCOMPARE(reply.value("payload").toObject().value("volume").toInt(), 25);
    QCOMPARE(reply.value("payload").toObject().value("muted").toBool(), false);
    VTWebsocketServer::release();
}

void TestVolumeController::withoutServerAnswersUnavailable()
{
    m_daemon.stop();
    const VolumeController volume;
    // -1 stands for no answer and stays distinct from 0, which is a real volume.
    QCOMPARE(volume.getLoudspeakerVolume(), -1);
    QCOMPARE(volume.getMicrophoneVolume(), -1);
    QVERIFY(!volume.isMicrophoneMute());
    // Nothing to compare here: the call only has to return without a server to talk to.
    VolumeController().toggleMicrophoneMute();
}

QTEST_MAIN(TestVolumeController)
#include "tst_volumecontroller.moc"
