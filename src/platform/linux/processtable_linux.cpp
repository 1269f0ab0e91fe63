/*
 * Reads running processes from /proc and compares them with an application's name or path.
 * snapshot() collects the entries through process(), and isRunning() applies matches() to such a
 * list, so one snapshot can answer several questions.
 */
#include "platform/linux/processtable_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProcessTable::Process ProcessTable::process(qint64 pid)
{
    Process result;
    result.pid = pid;
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    QString executable = QFileInfo(base + QStringLiteral("exe")).symLinkTarget();
    // A replaced or removed executable still runs under its old path.
    const QString deleted = QStringLiteral(" (deleted)");
    if (executable.endsWith(deleted))
        executable.chop(deleted.size());
    // The link cannot be read for processes of other users without extra rights, so the command
    // line steps in. Its words are separated by zero bytes. Kernel threads have an empty one and
    // keep an empty executable.
    if (executable.isEmpty()) {
        QFile cmdline(base + QStringLiteral("cmdline"));
        if (cmdline.open(QIODevice::ReadOnly))
            executable = QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0));
    }
    result.executable = executable;
    return result;
}

QList<ProcessTable::Process> ProcessTable::snapshot()
{
    QList<Process> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        Process found = process(pid);
        // Drops kernel threads and processes that ended between the listing and the read.
        if (!found.executable.isEmpty())
            processes.append(found);
    }
    return processes;
}

bool ProcessTable::matches(const Process& process, const QString& application)
{
    const QString wanted = application.trimmed();
    if (wanted.isEmpty() || process.executable.isEmpty())
        return false;
    // A slash selects comparison by path: "/usr/./bin/foo" equals "/usr/bin/foo" after tidying,
    // but symbolic links are not resolved. Without one, the file name must match exactly,
    // including case.
    if (wanted.contains(QLatin1Char('/')))
        return QDir::cleanPath(wanted) == QDir::cleanPath(process.executable);
    return QFileInfo(process.executable).fileName() == wanted;
}

bool ProcessTable::isRunning(const QList<Process>& processes, const QString& application)
{
    for (const Process& process : processes) {
        if (matches(process, application))
            return true;
    }
    return false;
}
