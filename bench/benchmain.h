#pragma once

// The main function of the benchmarks that drive the application's widgets: offscreen, in a home folder of their
// own (so no user's data is read or written), with the debug and info logs off so they do not drown the figures.

#include "benchload.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace vt::bench {

inline int runBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    runWithLoad();
    benchmark::Shutdown();
    return 0;
}

} // namespace vt::bench
