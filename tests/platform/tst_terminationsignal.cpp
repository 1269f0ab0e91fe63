// The end of the session arrives as a signal; the watch turns it into a notice in the event loop instead of the
// process dying on the spot.

#include "platform/session/terminationsignalwatch.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestTerminationSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalBecomesANotice_data();
    void signalBecomesANotice();
    void withoutAWatchTheDefaultComesBack();
};

void TestTerminationSignal::signalBecomesANotice_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM from the session manager") << int(SIGTERM);
    QTest::newRow("SIGHUP from a closed terminal") << int(SIGHUP);
    QTest::newRow("SIGINT from Ctrl+C") << int(SIGINT);
}

void TestTerminationSignal::signalBecomesANotice()
{
    QFETCH(int, signalNumber);
    TerminationSignalWatch watch;
    QVERIFY(watch.isWatching());
    QSignalSpy notices(&watch, &TerminationSignalWatch::terminationRequested);
    // Twice before the event loop runs: the application hears of it once.
    ::raise(signalNumber);
    ::raise(signalNumber);
    QVERIFY(notices.wait(5000));
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.first().first().toInt(), signalNumber);
}

void TestTerminationSignal::withoutAWatchTheDefaultComesBack()
{
    {
        TerminationSignalWatch watch;
        QVERIFY(watch.isWatching());
    }
    struct sigaction current
    { };
    sigaction(SIGTERM, nullptr, &current);
    QVERIFY(current.sa_handler == SIG_DFL);
    // A second watch can be made once the first is gone.
    TerminationSignalWatch again;
    QVERIFY(again.isWatching());
}

QTEST_GUILESS_MAIN(TestTerminationSignal)
#include "tst_terminationsignal.moc"
