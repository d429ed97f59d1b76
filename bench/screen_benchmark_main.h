// The main of the benchmarks of screens: an offscreen application with the
// screens' theme and the packaged game art, as the program has them, then
// every registered benchmark.
#pragma once

#include "infrastructure/assets/packaged_asset_bundle.h"
#include "presentation/kit/theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

inline int runScreenBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vantrel::Theme::install(app);
    vantrel::registerPackagedAssetBundle(QStringLiteral(VANTREL_ASSET_BUNDLE));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
