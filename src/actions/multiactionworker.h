#pragma once

#include "actions/actionhost.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

// The worker of one key's multi-action: each run plays the items one after the other on a thread of its own, with
// their delays, pass after pass while it cycles. A stop request cuts a wait short. The host (the key) outlives the
// worker's threads: its destructor calls waitForWorkers().
class MultiActionWorker
{
public:
    // What a run plays, taken from the key on the application thread when it starts.
    struct Plan
    {
        bool cycling = false;
        int passPauseMs = 100;
        int passCount = 1;
        int cycleMode = 0;
        QJsonArray items;
        // The identifiers a plugin's item is announced with.
        QString deviceId;
        int column = -1;
        int row = -1;
    };

    explicit MultiActionWorker(vt::actions::ActionHost& host);
    ~MultiActionWorker();
    MultiActionWorker(const MultiActionWorker&) = delete;
    MultiActionWorker& operator=(const MultiActionWorker&) = delete;

    // Starts a run; the caller clears the stop flags first and starts only while isRunning() is false.
    void start(const Plan& plan);
    // Sets both stop flags, wakes the worker and waits for it at most 1000 ms. A worker that has not returned by
    // then keeps its thread object until it returns.
    void stop();
    void clearStopFlags();
    // True from the start of a run until its worker, and every worker of an earlier run, has ended.
    bool isRunning() const;
    // True while a pass of the current run goes on.
    bool isPerforming() const;
    // True while the current run's worker sleeps through a delay.
    bool isWaiting() const;
    // Stop flag of cycle mode 0 or 1.
    bool isStopRequested(int cycleMode) const;
    // Waits until every worker has returned.
    void waitForWorkers();

private:
    struct Run;
    void execute(Run& run);
    // The waits an item leaves to the pass: false when it has waited itself.
    bool performItem(Run& run, const QJsonObject& item, int index);
    void sendPluginItem(Run& run, const QJsonObject& item, int index);

    vt::actions::ActionHost& m_host;
    // The current run, and earlier runs whose workers were still winding down when they were stopped. Each run has
    // its own flags, lock and wait condition, so a worker that outlives its stop never takes part in a later run.
    std::shared_ptr<Run> m_run;
    QList<std::shared_ptr<Run>> m_endingRuns;
    // The stop flags as the last stop request or clearStopFlags left them.
    std::atomic<bool> m_stopCycleMode0 {false};
    std::atomic<bool> m_stopCycleMode1 {false};
};
