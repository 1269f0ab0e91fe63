#pragma once

#include <QList>
#include <QString>

// The processes running now, read from /proc. An application is named either by the absolute path of its
// executable or by its plain executable name; both forms match a process whose executable, or failing that whose
// first command-line word, has that path or name.
class ProcessTable
{
public:
    struct Process
    {
        qint64 pid = 0;
        // The executable's absolute path when the process is readable, else its first command-line word.
        QString executable;
    };

    static QList<Process> snapshot();
    // A process with no readable executable has an empty one.
    static Process process(qint64 pid);
    static bool matches(const Process& process, const QString& application);
    static bool isRunning(const QList<Process>& processes, const QString& application);
};
