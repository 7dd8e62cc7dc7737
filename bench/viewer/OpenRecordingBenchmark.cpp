// Opening a 100 MB recording and drawing its first plot: kelsit-viewer --plot
// run as a child process on a generated recording, timed from start to exit,
// with the child's peak resident memory. Also the read alone, in process.
// The memory an opening needs grows with the cycles: a recording of cycles and
// fixes alone (one a second and one every 10 s, as kelsit-cli demo-file has
// them, without its waveform bursts) gives the bytes per cycle above what
// opening a 1 MB one of the same kind takes.
//
// Run: build/bin/OpenRecordingBenchmark [--size-mb=N] [benchmark options]

#include "BenchSupport.h"
#include "RecordingLoader.h"
#include "recording/DataFileBuilder.h"
#include "recording/RecordingSummary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kelsit;
using bench::ChildRun;
using bench::RunChild;

namespace {

std::uint64_t g_sizeMb = 100;
std::string g_folder;
std::string g_recording;
std::string g_cyclesOnly;     // g_sizeMb of cycles and fixes
std::string g_cyclesOnlyBase; // 1 MB of the same

ChildRun RunViewer(const std::string& recording, const std::string& output) {
    return RunChild({KELSIT_VIEWER_PROGRAM, "--plot", recording, "--to", output});
}

RecordingOptions CyclesOnly(std::uint64_t sizeMb) {
    RecordingOptions options;
    options.targetSize = sizeMb * 1000 * 1000;
    options.wavePrintInterval = 0;
    options.gpsInterval = 10;
    return options;
}

void OpenAndDrawFirstPlot(benchmark::State& state) {
    if (!bench::TimeChildRuns(
            state, [] { return RunViewer(g_recording, g_folder + "plot.png"); },
            "kelsit-viewer --plot failed"))
        return;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(g_recording)) / 1e6;
}

// Peak memory above the 1 MB recording's, per cycle of the large one.
void OpenCyclesOnly(benchmark::State& state) {
    const ChildRun base = RunViewer(g_cyclesOnlyBase, g_folder + "base.png");
    if (base.status != 0) {
        state.SkipWithError("kelsit-viewer --plot failed on the 1 MB recording");
        return;
    }
    ChildRun last;
    if (!bench::TimeChildRuns(
            state, [&last] { return last = RunViewer(g_cyclesOnly, g_folder + "cycles.png"); },
            "kelsit-viewer --plot failed"))
        return;
    const double cycles = static_cast<double>(SummarizeRecording(g_cyclesOnly).cycles);
    state.counters["cycles"] = cycles;
    state.counters["base_peak_MB"] = static_cast<double>(base.peakKb) / 1024.0;
    state.counters["bytes_per_cycle"] = static_cast<double>(last.peakKb - base.peakKb) * 1024.0 / cycles;
}

void ReadSeriesInProcess(benchmark::State& state) {
    for (auto _ : state) {
        viewer::LoadedRecording loaded = viewer::LoadRecording(QString::fromStdString(g_recording));
        benchmark::DoNotOptimize(loaded.series.cycles);
        state.counters["cycles"] = static_cast<double>(loaded.series.cycles);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(g_recording)));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size-mb=", 10) == 0)
            g_sizeMb = std::stoull(argv[i] + 10);
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "kelsit-bench-config").c_str(), 1);
    std::string pattern = (fs::temp_directory_path() / "kelsit-open-XXXXXX").string();
    g_folder = std::string(::mkdtemp(pattern.data())) + "/";
    g_recording = g_folder + "DRVX0001.rkm";
    RecordingOptions options;
    options.targetSize = g_sizeMb * 1000 * 1000;
    g_cyclesOnly = g_folder + "DRVX0002.rkm";
    g_cyclesOnlyBase = g_folder + "DRVX0003.rkm";
    for (const auto& [path, written] :
         {std::pair{g_recording, options}, std::pair{g_cyclesOnly, CyclesOnly(g_sizeMb)},
          std::pair{g_cyclesOnlyBase, CyclesOnly(1)}}) {
        if (!WriteRecording(path, written)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    benchmark::RegisterBenchmark("OpenAndDrawFirstPlot", OpenAndDrawFirstPlot)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenCyclesOnly", OpenCyclesOnly)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadSeriesInProcess", ReadSeriesInProcess)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_folder);
    return 0;
}
