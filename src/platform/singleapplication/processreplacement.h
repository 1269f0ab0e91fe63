#pragma once

#include <QString>
#include <QStringList>

// A restart of the program in place: the running process becomes a fresh start of the program, keeping its process
// id, its parent, its terminal and its session. Whoever started the program (a shell that waits for it, a script
// that ends its helpers when it ends, a terminal's Ctrl+C) still has it.
//
// Call it after everything is released that a fresh start claims again (the single-instance lock, devices, servers):
// the descriptors the process still holds are closed by the replacement, but nothing else is torn down.
class ProcessReplacement
{
public:
    ProcessReplacement() = delete;

    // Replaces this process by program with the arguments (argv[1] onwards), started in workingDirectory. Returns
    // only when it could not, with the reason.
    static QString replaceWith(const QString& program, const QStringList& arguments, const QString& workingDirectory);
};
