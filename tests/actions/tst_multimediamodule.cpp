// Qt Multimedia loaded on first use: a process that has played nothing and listed no output maps none of it; a
// module that cannot be loaded means one log line saying why, no sound and no output, and no crash; the first list
// of the outputs loads the module from the program's folder and names the test's sound server's output.

#include "actions/mediaplayer.h"
#include "actions/multimediamodule.h"
#include "inspector/audiooutputdeviceselectbutton.h"
#include "support/logcapture.h"
#include "support/mappedlibrary.h"
#include "support/pulseaudiodaemon.h"
#include "support/testenvironment.h"
#include "support/tonefile.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TstMultimediaModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_daemon.stop(); }
    // Runs first: once loaded the module stays.
    void missingModuleMeansSilence();
    void firstListLoadsTheModule();

private:
    vt::test::PulseAudioDaemon m_daemon;
    QTemporaryDir m_dir;
    QString m_tone;
};

void TstMultimediaModule::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_daemon.start());
    m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(vt::test::writeToneFile(m_tone, 300));
}

void TstMultimediaModule::missingModuleMeansSilence()
{
    QTemporaryDir empty;
    MultimediaModule::setModulePath(empty.filePath(QStringLiteral("vt_multimedia")));
    vt::test::LogCapture log;
    MediaPlayer player;
    QSignalSpy started(&player, &MediaPlayer::sigStartPlaying);
    player.setSource(m_tone);
    player.setAudioDevice(MediaPlayer::outputDeviceNamed(QStringLiteral("vt_test_sink")));
    player.play();
    player.replay();
    player.stop();
    QCOMPARE(player.currentPlaybackState(), SoundPlayer::State::Stopped);
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("could not be loaded")), 1);

    QVERIFY(MultimediaModule::audioOutputs().isEmpty());
    QVERIFY(MultimediaModule::defaultAudioOutput().isNull());
    // A stored output falls back to the default one, which is no output at all here.
    AudioOutputDeviceSelectButton chooser;
    QSignalSpy changes(&chooser, &AudioOutputDeviceSelectButton::audioOutputDeviceChanged);
    chooser.setCurrentDevice(QStringLiteral("vt_test_sink"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(chooser.currentDevice().isNull());
    QVERIFY(chooser.text().isEmpty());
    chooser.updateMenu();
    QCOMPARE(chooser.menu()->actions().size(), 2);

    // The reason is told once; nothing sounded and nothing of Qt Multimedia was mapped.
    QTest::qWait(100);
    QVERIFY(started.isEmpty());
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("could not be loaded")), 1);
    QVERIFY(!vt::test::isLibraryMapped("libQt6Multimedia"));
    MultimediaModule::setModulePath(QString());
}

void TstMultimediaModule::firstListLoadsTheModule()
{
    QVERIFY(!vt::test::isLibraryMapped("libQt6Multimedia"));
    const QList<AudioOutputDevice> outputs = MultimediaModule::audioOutputs();
    QVERIFY(vt::test::isLibraryMapped("libQt6Multimedia"));
    // The sound server's only sink is the default output, by the same identifier and description as in the list.
    const AudioOutputDevice defaultOutput = MultimediaModule::defaultAudioOutput();
    QCOMPARE(defaultOutput.id, QByteArray("vt_test_sink"));
    QVERIFY(!defaultOutput.description.isEmpty());
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(outputs.first().id, defaultOutput.id);
    QCOMPARE(outputs.first().description, defaultOutput.description);
    QCOMPARE(MediaPlayer::outputDeviceNamed(defaultOutput.description).id, defaultOutput.id);
    QVERIFY(MediaPlayer::outputDeviceNamed(QStringLiteral("no such output")).isNull());

    AudioOutputDeviceSelectButton chooser;
    chooser.setCurrentDevice(defaultOutput.description);
    QCOMPARE(chooser.currentDevice().id, defaultOutput.id);
    QCOMPARE(chooser.text(), defaultOutput.description);
}

QTEST_MAIN(TstMultimediaModule)
#include "tst_multimediamodule.moc"
