#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The mean of the fastest quarter of the times, in milliseconds: on a shared
// machine the slow runs measure the other work.
inline double FastestQuarterMs(std::vector<double> seconds) {
    if (seconds.empty())
        return 0;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = std::max<std::size_t>(1, seconds.size() / 4);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += seconds[i];
    return sum / double(n) * 1000;
}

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
