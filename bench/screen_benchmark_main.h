// The main of the benchmarks of screens: an offscreen application with the
// screens' theme, then every registered benchmark.
#pragma once

#include "presentation/kit/theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

inline int runScreenBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vantrel::Theme::install(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
