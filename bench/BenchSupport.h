#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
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

// Has the offscreen platform take its screens from `json` (the platform's
// configuration: {"screens": [{"name", "x", "y", "width", "height", "dpr",
// ...}]}), written into `dir`, which must outlive the application object.
// Call before the application object is made. False when the file cannot be
// written.
inline bool UseOffscreenScreens(const QTemporaryDir& dir, const char* json) {
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(json) < 0)
        return false;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    return true;
}

// The body of a main for benchmarks of widgets: the Qt application, then
// `registerMore` (benchmarks that depend on the application, such as one per
// screen), every registered benchmark, and `atEnd` while the application
// still lives. Qt takes no benchmark options and the benchmark library none
// of Qt's.
inline int RunWidgetBenchmarks(int argc, char** argv,
                               const std::function<void()>& registerMore = {},
                               const std::function<void()>& atEnd = {}) {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (registerMore)
        registerMore();
    benchmark::RunSpecifiedBenchmarks();
    if (atEnd)
        atEnd();
    benchmark::Shutdown();
    return 0;
}

// A main for benchmarks of widgets, on the offscreen platform unless
// QT_QPA_PLATFORM names another.
#define KROMLO_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        return RunWidgetBenchmarks(argc, argv);                                                    \
    }
