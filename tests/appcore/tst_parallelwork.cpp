#include "appcore/parallelwork.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <vector>

class tst_ParallelWork : public QObject
{
    Q_OBJECT

private slots:
    void everyItemOnceBeforeReturning_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("more than the pool's threads") << QThreadPool::globalInstance()->maxThreadCount() * 3 + 1;
    }

    void everyItemOnceBeforeReturning()
    {
        QFETCH(int, count);
        // Rounds in a row, so that helpers of one batch that start late meet the next batch's items in memory.
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> calls(size_t(count) + 1);
            ParallelWork::run(count, [&calls](qsizetype i) {
                // Slow enough that the items spread when there are idle threads.
                QThread::usleep(i % 7 == 0 ? 200 : 0);
                calls[size_t(i)].fetch_add(1);
            });
            for (int i = 0; i < count; ++i)
                QCOMPARE(calls[size_t(i)].load(), 1);
            QCOMPARE(calls[size_t(count)].load(), 0);
        }
    }

    void callerTakesItemsWhenThePoolIsBusy()
    {
        // Every pool thread held: nothing may wait for a thread that never comes.
        QThreadPool* pool = QThreadPool::globalInstance();
        QSemaphore release;
        QSemaphore started;
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([&] {
                started.release();
                release.acquire();
            });
        started.acquire(threads);
        QSet<QThread*> seen;
        QMutex lock;
        ParallelWork::run(20, [&](qsizetype) {
            QMutexLocker locker(&lock);
            seen.insert(QThread::currentThread());
        });
        release.release(threads);
        pool->waitForDone();
        QCOMPARE(seen, QSet<QThread*> {QThread::currentThread()});
    }
};

QTEST_GUILESS_MAIN(tst_ParallelWork)
#include "tst_parallelwork.moc"
