#include "appcore/parallelwork.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Owned by the caller and every helper: a helper that starts after the caller has returned finds no item left and
// touches nothing else.
struct Batch
{
    Batch(qsizetype count, const std::function<void(qsizetype)>& work)
        : count(count)
        , work(work)
    { }

    // Runs items until none is left.
    void drain()
    {
        for (qsizetype item = next.fetch_add(1); item < count; item = next.fetch_add(1)) {
            work(item);
            finished.release();
        }
    }

    const qsizetype count;
    const std::function<void(qsizetype)> work;
    std::atomic<qsizetype> next {0};
    QSemaphore finished;
};

} // namespace

void ParallelWork::run(qsizetype count, const std::function<void(qsizetype)>& work)
{
    if (count <= 0)
        return;
    if (count == 1) {
        work(0);
        return;
    }
    const auto batch = std::make_shared<Batch>(count, work);
    QThreadPool* pool = QThreadPool::globalInstance();
    const qsizetype helpers = std::min<qsizetype>(count - 1, pool->maxThreadCount());
    for (qsizetype helper = 0; helper < helpers; ++helper) {
        // Only idle threads: a helper queued behind other work would come too late to take an item.
        if (!pool->tryStart([batch] { batch->drain(); }))
            break;
    }
    batch->drain();
    batch->finished.acquire(int(count));
}
