#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

// A main for benchmarks of widgets: the Qt application on the offscreen
// platform (unless QT_QPA_PLATFORM names another), then every registered
// benchmark. Qt takes no benchmark options and the benchmark library none of
// Qt's.
#define KROMLO_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        int qtArgc = 1;                                                                            \
        QApplication app(qtArgc, argv);                                                            \
        benchmark::Initialize(&argc, argv);                                                        \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                    \
            return 1;                                                                              \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
