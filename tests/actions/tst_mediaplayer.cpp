/*
 * Plays generated tone files through MediaPlayer on a PulseAudio daemon that the test starts
 * itself, and checks the start, pause and stop signals together with the playback state.
 * initTestCase() starts the daemon and writes a 300 ms tone that several tests share; tests that
 * act in the middle of a sound write one of 3000 ms. Playback reports back asynchronously, so the
 * spies are made before play() and the results are awaited with the QTRY macros. sinkInputs() asks
 * the daemon which streams exist, which shows that sound really gets there.
 */
#include "actions/mediaplayer.h"
#include "support/logcapture.h"
#include "support/pulseaudiodaemon.h"
#include "support/testenvironment.h"
#include "support/tonefile.h"

#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_daemon.stop(); }

    void acceptedSuffixes_data();
    void acceptedSuffixes();
    void playsOnceAndReportsTheEnd();
    void loopsUntilStopped();
    void overlappingPlayerEndsSilently();
    void replayStartsOver();
    void outputChangeWhilePlayingPausesAndPlays();

private:
    QString sinkInputs() const;

    vt::test::PulseAudioDaemon m_daemon;
    // Removed with its contents when the test object is destroyed, so the tests leave their tone
    // files in it.
    QTemporaryDir m_dir;
    QString m_tone;
};

void TestMediaPlayer::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // The daemon comes first: the sound backend finds its server when it starts.
    QVERIFY(m_daemon.start());
    m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(vt::test::writeToneFile(m_tone, 300));
}

// pactl prints one line per playing stream. Trimming drops the last line break, so two streams
// split into exactly two parts instead of three. No streams give an empty string, which would
// still split into one part, so test that case with isEmpty().
QString TestMediaPlayer::sinkInputs() const
{
    QString inputs;
    m_daemon.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &inputs);
    return inputs.trimmed();
}

void TestMediaPlayer::acceptedSuffixes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // The upper-case names show that case does not matter.
    for (const char* name : {"a.mp3", "a.WAV", "a.mp4", "a.m4a", "a.m4b", "a.m4p", "a.mov", "a.aiff", "a.FLAC"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // Only the last suffix counts, so "a.mp3.txt" is refused, and "mp3" without a dot is a bare
    // name with no suffix.
    for (const char* name : {"a.ogg", "a", "mp3", "a.mp3.txt"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestMediaPlayer::acceptedSuffixes()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(MediaPlayer::isPlayableFile(name), accepted);
    // The accepted names have no file behind them, so there is nothing to play; only the refused
    // ones go on to the error messages.
    if (accepted)
        return;
    MediaPlayer player;
    QSignalSpy started(&player, &MediaPlayer::sigStartPlaying);
    vt::test::LogCapture logs;
    // This file does not exist either, yet the message has to be the one about a format that
    // cannot be played: the name alone decides.
    player.setSource(m_dir.filePath(name));
    player.play();
    QCOMPARE(logs.count(QtCriticalMsg, QStringLiteral("无法播放当前格式的多媒体文件")), 1);
    // An empty source has its own message, which asks for a multimedia file to be set, and must
    // not be reported as a wrong format.
    player.setSource(QString());
    player.play();
    QCOMPARE(logs.count(QtCriticalMsg, QStringLiteral("请设置多媒体文件！")), 1);
    QCOMPARE(player.currentPlaybackState(), SoundPlayer::State::Stopped);
    // A stop before any source reached the player does nothing.
    player.stop();
    QVERIFY(started.isEmpty());
}

void TestMediaPlayer::playsOnceAndReportsTheEnd()
{
    MediaPlayer player;
    player.setActionID(QStringLiteral("A1"));
    player.setLoops(1);
    player.setSource(m_tone);
    player.setVolume(0.5f);
    player.setAudioDevice(AudioOutputDevice());
    QSignalSpy started(&player, &MediaPlayer::sigStartPlaying);
    QSignalSpy stopped(&player, &MediaPlayer::sigStopPlaying);
    player.play();
    QTRY_COMPARE(started.count(), 1);
    // The signals carry the action's ID as their first argument, which tells a listener whose
    // sound started or ended.
    QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("A1"));
    // The sound reaches the test's sound server while it plays.
    QTRY_VERIFY(!sinkInputs().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 5000);
    QCOMPARE(stopped.at(0).at(0).toString(), QStringLiteral("A1"));
    QCOMPARE(player.currentPlaybackState(), SoundPlayer::State::Stopped);
}

void TestMediaPlayer::loopsUntilStopped()
{
    MediaPlayer player;
    player.setActionID(QStringLiteral("L"));
    // -1 repeats without end. The 1200 ms waited below would be enough for four rounds of the 300
    // ms tone, so a player that stopped after one would be noticed.
    player.setLoops(-1);
    player.setSource(m_tone);
    QSignalSpy started(&player, &MediaPlayer::sigStartPlaying);
    QSignalSpy stopped(&player, &MediaPlayer::sigStopPlaying);
    player.play();
    QTRY_COMPARE(started.count(), 1);
    // Well past the tone's own 300 ms it still plays.
    QVERIFY(!stopped.wait(1200));
    QCOMPARE(player.currentPlaybackState(), SoundPlayer::State::Playing);
    player.stop();
    // A stop by hand is reported with the same signal as a tone that ran out.
    QTRY_COMPARE(stopped.count(), 1);
    QCOMPARE(player.currentPlaybackState(), SoundPlayer::State::Stopped);
}

// Both players carry the same ID, so a stop signal from the first would look like the end of the
// sound that the second is still playing. Once marked as overlapped, the first has to stop without
// that signal.
void TestMediaPlayer::overlappingPlayerEndsSilently()
{
    MediaPlayer first;
    MediaPlayer second;
    for (MediaPlayer* player : {&first, &second}) {
        player->setActionID(QStringLiteral("O"));
        // Endless, so neither player can end by itself before both streams have been counted.
        player->setLoops(-1);
        player->setSource(m_tone);
    }
    QSignalSpy firstStopped(&first, &MediaPlayer::sigStopPlaying);
    QSignalSpy secondStarted(&second, &MediaPlayer::sigStartPlaying);
    first.play();
    first.setOverlap(true);
    second.play();
    QTRY_COMPARE(secondStarted.count(), 1);
    // Both sound at once.
    QTRY_COMPARE(sinkInputs().split(QLatin1Char('\n')).size(), 2);
    first.stop();
    // Waits for the stop to be complete first; an empty spy would prove nothing while the player
    // was still stopping.
    QTRY_COMPARE(first.currentPlaybackState(), SoundPlayer::State::Stopped);
    QVERIFY(firstStopped.isEmpty());
    second.stop();
}

void TestMediaPlayer::replayStartsOver()
{
    const QString longer = m_dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(vt::test::writeToneFile(longer, 3000));
    MediaPlayer player;
    player.setSource(longer);
    QSignalSpy started(&player, &MediaPlayer::sigStartPlaying);
    player.play();
    QTRY_COMPARE(started.count(), 1);
    QMediaPlayer* media = player.findChild<QMediaPlayer*>();
    // Past 600 ms before the replay and under 500 ms after it: playing on can only raise the
    // position, so the second check passes only if the sound went back.
    QTRY_VERIFY(media->position() > 600);
    player.replay();
    QTRY_VERIFY(media->position() < 500);
    QCOMPARE(player.currentPlaybackState(), SoundPlayer::State::Playing);
    player.stop();
}

void TestMediaPlayer::outputChangeWhilePlayingPausesAndPlays()
{
    const QString longer = m_dir.filePath(QStringLiteral("long2.wav"));
    QVERIFY(vt::test::writeToneFile(longer, 3000));
    MediaPlayer player;
    player.setSource(longer);
    QSignalSpy started(&player, &MediaPlayer::sigStartPlaying);
    QSignalSpy paused(&player, &MediaPlayer::sigPausePlay);
    player.play();
    QTRY_COMPARE(started.count(), 1);
    // Setting an output during playback has to pause and then start again, even with a
    // default-made device. The second start signal is the resumed sound, and the 3000 ms tone
    // leaves time for both before it ends.
    player.setAudioDevice(AudioOutputDevice());
    QTRY_COMPARE(paused.count(), 1);
    QTRY_COMPARE(started.count(), 2);
    player.stop();
}

// The generated moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
