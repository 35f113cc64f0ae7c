// The settings file at start and close, with settings files of every shape
// the size cap admits (CPU time; the file is in the page cache after the first
// round, so this is the program's own work, not the disk's):
//
//   BM_Parse/<shape>/<MiB>  one parse of the file's bytes.
//   BM_Load/<shape>/<MiB>   the window's load of its settings at start, as the
//                           start runs it: open the key, then each of the nine
//                           values (<MiB> 0: the file holds only those).
//   BM_CloseUnchanged       the close's save when nothing changed since the
//                           load; "replaced" counts the rounds that replaced
//                           the file (a new inode) and should stay 0.
//
// Shapes: "own" is the file the program writes, its nine values alone; the
// others are that file grown to the size with blank lines, with short lines
// of another program's keys (a key line, then values and comments), or with
// more values in the program's own key. After the runs, each load is printed
// beside the own file's load from the same run.

#include "BenchSupport.h"
#include "forms/ColorFormUnit.h"
#include "platform/ErrorBox.h"
#include "registry/RegFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

enum Shape { Own, BlankLines, ForeignLines, OwnValues };

const QByteArray kOwnFile = "Windows Registry Editor Version 5.00\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Vellmark\\Kromlo]\r\n"
                            "\"Top\"=dword:00000064\r\n"
                            "\"Left\"=dword:000000c8\r\n"
                            "\"Color1\"=\"$000000FF\"\r\n"
                            "\"Color2\"=\"$0000FF00\"\r\n"
                            "\"Color3\"=\"$00FF0000\"\r\n"
                            "\"Color4\"=\"$00FFFFFF\"\r\n"
                            "\"Color5\"=\"$00000000\"\r\n"
                            "\"Color6\"=\"$00808080\"\r\n"
                            "\"Color7\"=\"$00C0C0C0\"\r\n"
                            "\r\n";

// The program's file grown to `size` bytes with lines after it; the
// program's own values stay where they are, so every load finds them.
QByteArray GrownFile(Shape shape, qsizetype size) {
    QByteArray bytes = kOwnFile;
    if (shape == Own)
        return bytes;
    bytes.reserve(size + 64);
    int n = 0;
    while (bytes.size() < size) {
        switch (shape) {
        case BlankLines:
            bytes += "\r\n";
            break;
        case ForeignLines:
            if (n % 16 == 0)
                bytes += "[HKEY_CURRENT_USER\\Software\\Other\\K" + QByteArray::number(n) + "]\r\n";
            else if (n % 16 == 15)
                bytes += "; x\r\n";
            else
                bytes += "\"v" + QByteArray::number(n % 16) + "\"=dword:1\r\n";
            break;
        case Own:
        case OwnValues:
            break;
        }
        ++n;
    }
    return bytes;
}

// The program's file with more values in its own block, before the nine.
QByteArray OwnValuesFile(qsizetype size) {
    QByteArray extra;
    extra.reserve(size);
    for (int n = 0; kOwnFile.size() + extra.size() < size; ++n)
        extra += "\"Extra" + QByteArray::number(n) + "\"=dword:00000001\r\n";
    QByteArray bytes = kOwnFile;
    bytes.insert(bytes.indexOf("\"Top\""), extra);
    return bytes;
}

QByteArray FileOf(Shape shape, int mebibytes) {
    const qsizetype size = qsizetype(mebibytes) * 1024 * 1024 - 64;
    return shape == OwnValues ? OwnValuesFile(size) : GrownFile(shape, size);
}

// A settings folder of its own below the working directory, holding the file.
class SettingsFolder {
public:
    explicit SettingsFolder(const QByteArray& bytes)
        : dir_(QDir::currentPath() + QStringLiteral("/bench-config-XXXXXX")),
          saved_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
        QDir().mkpath(dir_.path() + QStringLiteral("/Vellmark"));
        QFile file(Path());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(Path()));
    }
    ~SettingsFolder() { qputenv("XDG_CONFIG_HOME", saved_); }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    QString Path() const { return dir_.path() + QStringLiteral("/Vellmark/Kromlo.reg"); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

// One window for all benchmarks; never freed, as it must not outlive the
// application object at exit.
TColorForm* Form() {
    static TColorForm* form = nullptr;
    if (!form)
        form = new TColorForm;
    return form;
}

void BM_Parse(benchmark::State& state) {
    const QByteArray bytes = FileOf(Shape(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        auto doc = RegDocument::Parse(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Load(benchmark::State& state) {
    const SettingsFolder folder(FileOf(Shape(state.range(0)), int(state.range(1))));
    TColorForm* f = Form();
    QString error;
    const ErrorBoxHook savedHook =
        SetErrorBoxHook([&error](const QString&, const QString& text) { error = text; });
    for (auto _ : state)
        f->FormCreate(f);
    if (f->SlotPanel(7)->Color() != 0xC0C0C0)
        state.SkipWithError("the settings did not load");
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
    SetErrorBoxHook(savedHook);
}

void BM_CloseUnchanged(benchmark::State& state) {
    const SettingsFolder folder(FileOf(Shape(state.range(0)), int(state.range(1))));
    TColorForm* f = Form();
    f->FormCreate(f);
    f->FormClose(f); // the window's own place, as the close writes it
    struct stat before {};
    ::stat(QFile::encodeName(folder.Path()).constData(), &before);
    int replaced = 0;
    for (auto _ : state) {
        if (!f->FormClose(f))
            break;
        state.PauseTiming();
        struct stat after {};
        ::stat(QFile::encodeName(folder.Path()).constData(), &after);
        replaced += after.st_ino != before.st_ino;
        before = after;
        state.ResumeTiming();
    }
    state.counters["replaced"] = replaced;
}

void ShapeArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "MiB"});
    b->Args({Own, 0});
    for (int shape : {BlankLines, ForeignLines, OwnValues})
        for (int mebibytes : {1, 4})
            b->Args({shape, mebibytes});
}

BENCHMARK(BM_Parse)->Apply(ShapeArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Apply(ShapeArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseUnchanged)
    ->ArgNames({"shape", "MiB"})
    ->Args({Own, 0})
    ->Args({BlankLines, 1})
    ->Unit(benchmark::kMillisecond);

// The console's table, then each load beside the own file's load.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (name.rfind("BM_Load/", 0) == 0 && run.run_type == Run::RT_Iteration)
                loads_[name] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::string own = "BM_Load/shape:0/MiB:0";
        if (loads_.count(own) == 0 || loads_[own] <= 0)
            return;
        std::printf("\nload CPU time / own file's (%.3f ms):\n", loads_[own]);
        for (const auto& [name, time] : loads_)
            std::printf("  %-32s %8.3f ms  %6.2fx\n", name.c_str(), time, time / loads_[own]);
    }

private:
    std::map<std::string, double> loads_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
