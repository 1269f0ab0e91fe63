#include "platform/linux/processtable_linux.h"
#include "platform/monitor/utilitiesmac.h"

bool UtilitiesMac::applicationIsLaunched(const QString& application)
{
    return ProcessTable::isRunning(ProcessTable::snapshot(), application);
}
