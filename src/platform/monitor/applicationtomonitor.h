#pragma once

#include <QString>

// One application a plugin asked to watch, and whether it ran when the watch began.
struct ApplicationToMonitor
{
    QString application;
    bool launched = false;
};
