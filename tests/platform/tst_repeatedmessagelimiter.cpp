/*
 * Drives the limiter for repeated log messages with a clock that the tests move by hand. Within an
 * interval the first few messages of a kind are let through and the rest only counted. When the
 * interval is over, the count comes out as one summary, either through the list passed to admit or
 * through takeDueSummaries. Time stands still unless a test adds to it, so the counts and seconds
 * in the texts are exact.
 */
#include "platform/repeatedmessagelimiter.h"

#include <QtTest>

class TestRepeatedMessageLimiter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void floodGivesAFewLinesThenOneSummaryPerInterval();
    void kindsAreLimitedApart();
    void kindIgnoresNumbers_data();
    void kindIgnoresNumbers();
    void flushSummarisesWhatIsLeftOut();
    void manyKindsStayBounded();
};

namespace {

struct FakeClock
{
    qint64 nowMs = 1000;
    RepeatedMessageLimiter::Clock clock()
    {
        // The function reads nowMs through this, so the clock has to outlive the limiter and stay
        // in place. The tests declare it first, which destroys it last.
        return [this] { return nowMs; };
    }
};

// Sends count messages of one kind and answers how many were let through; summaries collect what fell due.
int send(RepeatedMessageLimiter& limiter, const QString& kind, int count, QStringList* summaries)
{
    int admitted = 0;
    for (int i = 0; i < count; ++i)
        admitted += limiter.admit(kind, summaries) ? 1 : 0;
    return admitted;
}

} // namespace

void TestRepeatedMessageLimiter::floodGivesAFewLinesThenOneSummaryPerInterval()
{
    FakeClock time;
    RepeatedMessageLimiter limiter(3, 10000, time.clock());
    QStringList summaries;

    QCOMPARE(send(limiter, "bad frame", 1000, &summaries), 3);
    QVERIFY(summaries.isEmpty());
    QVERIFY(limiter.hasLeftOutMessages());

    // The flood goes on into the next intervals: a summary each, no new lines.
    time.nowMs += 10000;
    // The first of these 500 messages brings out the summary of the 997 held back before, 1000
    // less the 3 let through. All 500 are then counted for the next summary.
    QCOMPARE(send(limiter, "bad frame", 500, &summaries), 0);
    QCOMPARE(summaries, QStringList {"997 more messages like \"bad frame\" left out in 10 s"});
    summaries.clear();
    time.nowMs += 10000;
    // A single message is enough to bring out the 500, and it is itself left out because the kind
    // was still flooding in the interval before.
    QCOMPARE(send(limiter, "bad frame", 1, &summaries), 0);
    QCOMPARE(summaries, QStringList {"500 more messages like \"bad frame\" left out in 10 s"});
    summaries.clear();

    // An owner on a timer collects the last summary without a further message.
    time.nowMs += 10000;
    QCOMPARE(limiter.takeDueSummaries(), QStringList {"1 more messages like \"bad frame\" left out in 10 s"});
    // After a quiet interval the kind gets its few lines again.
    time.nowMs += 10000;
    QVERIFY(limiter.takeDueSummaries().isEmpty());
    QVERIFY(!limiter.hasLeftOutMessages());
    QCOMPARE(send(limiter, "bad frame", 5, &summaries), 3);
    QVERIFY(summaries.isEmpty());
}

void TestRepeatedMessageLimiter::kindsAreLimitedApart()
{
    FakeClock time;
    RepeatedMessageLimiter limiter(2, 1000, time.clock());
    QStringList summaries;
    QCOMPARE(send(limiter, "a", 10, &summaries), 2);
    QCOMPARE(send(limiter, "b", 10, &summaries), 2);
    time.nowMs += 1000;
    // A message of a third kind also brings out what is due for the others, so a kind that has
    // gone silent still gets its summary.
    send(limiter, "c", 1, &summaries);
    // The order of summaries between kinds is not part of the contract.
    summaries.sort();
    QCOMPARE(summaries,
        (QStringList {"8 more messages like \"a\" left out in 1 s", "8 more messages like \"b\" left out in 1 s"}));
}

void TestRepeatedMessageLimiter::kindIgnoresNumbers_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sameKind");
    QTest::newRow("counts differ") << "skipped 3 bytes"
                                   << "skipped 7000 bytes" << true;
    QTest::newRow("chunk numbers differ") << "chunk 4 does not follow chunk 2"
                                          << "chunk 19 does not follow chunk 7" << true;
    QTest::newRow("words differ") << "dropped 3 bytes"
                                  << "skipped 3 bytes" << false;
}

void TestRepeatedMessageLimiter::kindIgnoresNumbers()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameKind);
    QCOMPARE(RepeatedMessageLimiter::kindOf(first) == RepeatedMessageLimiter::kindOf(second), sameKind);
}

void TestRepeatedMessageLimiter::flushSummarisesWhatIsLeftOut()
{
    FakeClock time;
    RepeatedMessageLimiter limiter(1, 60000, time.clock());
    QStringList summaries;
    send(limiter, "x", 4, &summaries);
    send(limiter, "y", 1, &summaries);
    time.nowMs += 1500;
    // Of four messages one passed, which leaves 3, and 1500 ms are given as 2 whole seconds. Kind
    // y had nothing left out and gives no line.
    QCOMPARE(limiter.flush(), QStringList {"3 more messages like \"x\" left out in 2 s"});
    QVERIFY(limiter.flush().isEmpty());
    // Flushing also resets the kind: a message passes again although the interval of 60 s is far
    // from over.
    QCOMPARE(send(limiter, "x", 1, &summaries), 1);
}

void TestRepeatedMessageLimiter::manyKindsStayBounded()
{
    // Texts that never repeat must not make the limiter grow without end, nor lose the counts it held.
    FakeClock time;
    RepeatedMessageLimiter limiter(1, 60000, time.clock());
    QStringList summaries;
    send(limiter, "flood", 3, &summaries);
    for (int i = 0; i < 5000; ++i)
        limiter.admit(QStringLiteral("kind %1").arg(QChar(0x4E00 + i)), &summaries);
    // The clock never moves here, so only the crowd of new kinds can push this count out. It is
    // reported, not dropped, and the elapsed time of zero is given as 1 s.
    QVERIFY(summaries.contains("2 more messages like \"flood\" left out in 1 s"));
}

QTEST_GUILESS_MAIN(TestRepeatedMessageLimiter)
#include "tst_repeatedmessagelimiter.moc"
