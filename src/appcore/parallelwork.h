#pragma once

#include <QtGlobal>

#include <functional>

// Runs a batch of independent items across the cores: the calling thread takes items too, and the threads of the
// global pool that are idle are all woken at once by the caller. (A map of the concurrency framework wakes its
// threads one after the other, each new thread waking the next, which costs a wake-up's latency per thread before
// the batch is spread.) Items are taken in index order from a shared counter.
class ParallelWork
{
public:
    ParallelWork() = delete;

    // Calls work(i) for every i from 0 to count - 1, each once, and returns when every call has returned.
    static void run(qsizetype count, const std::function<void(qsizetype)>& work);
};
