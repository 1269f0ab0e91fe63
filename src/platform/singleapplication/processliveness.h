#pragma once

#include <QtGlobal>

class ProcessLiveness
{
public:
    ProcessLiveness() = delete;

    // Whether a process of that id exists and has not ended; one that has ended but was not yet collected by its
    // parent counts as ended.
    static bool isRunning(qint64 pid);
};
