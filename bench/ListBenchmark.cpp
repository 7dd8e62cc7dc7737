// Listing a logger drive of 50 recordings (500 MB): the summaries that
// `kelsit-cli list` prints, against reading the same bytes with cat, once the
// files are cached; and the peak memory of a summary, small file against large.
// Goal: the summaries take at most 1.3 times as long as cat.
//
// Run: build/bin/ListBenchmark [--total-mb=N] [--files=N] [benchmark options]

#include "BenchSupport.h"
#include "CatBaseline.h"
#include "logger/LoggerDataFiles.h"
#include "recording/DataFileBuilder.h"
#include "recording/RecordingSummary.h"
#include "recording/SummarizeEach.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace kelsit;
using namespace bench;

namespace {

std::string g_root; // a simulated drive, ending in "/"
std::vector<std::string> g_files;
std::uint64_t g_totalBytes = 0;
double g_catSeconds = 0;
double g_listSeconds = 0;

void CatBaseline(benchmark::State& state) {
    TimeCat(state, g_files, g_totalBytes, g_catSeconds);
}

// What list does: the logger walk, then the summaries, on one thread per processor.
void ListSummaries(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t cycles = 0;
        SummarizeEach(ListLoggerDataFiles(g_root).files, 0,
                      [&](const RecordingSummary& summary) { cycles += summary.cycles; });
        benchmark::DoNotOptimize(cycles);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_listSeconds = g_listSeconds == 0 ? seconds : std::min(g_listSeconds, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_totalBytes));
}

BENCHMARK(CatBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ListSummaries)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

long SummaryPeakResidentKb(const std::string& file) {
    return PeakResidentKb([&] { return SummarizeRecording(file).read.Whole(); });
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t totalMb = NumberOption(argc, argv, "--total-mb=", 500);
    const int fileCount = static_cast<int>(NumberOption(argc, argv, "--files=", 50));
    benchmark::Initialize(&argc, argv);

    g_root = MakeRunFolder();
    if (g_root.empty() || fileCount < 1)
        return 1;
    // Five data folders of ten files, each recording its own seed.
    for (int i = 0; i < fileCount; ++i) {
        char folder[32];
        char name[32];
        std::snprintf(folder, sizeof folder, "S%07d", 100 + i / 10);
        std::snprintf(name, sizeof name, "DRVX%04d.rkm", i % 10 + 1);
        fs::create_directories(g_root + folder);
        RecordingOptions options;
        options.seed = static_cast<std::uint64_t>(i + 1);
        options.targetSize = totalMb * 1000 * 1000 / static_cast<std::uint64_t>(fileCount);
        const std::string path = g_root + folder + "/" + name;
        if (!WriteRecording(path, options))
            return 1;
        g_files.push_back(path);
        g_totalBytes += fs::file_size(path);
    }
    std::printf("Generated %zu files, %.1f MB in %s\n", g_files.size(), g_totalBytes / 1e6, g_root.c_str());
    RunCat(g_files); // into the page cache

    benchmark::RunSpecifiedBenchmarks();

    int status = 0;
    if (g_catSeconds > 0 && g_listSeconds > 0) {
        std::printf("\ncat > /dev/null:  %7.3f s  %7.1f MB/s\n", g_catSeconds,
                    g_totalBytes / 1e6 / g_catSeconds);
        std::printf("list summaries:   %7.3f s  %7.1f MB/s\n", g_listSeconds,
                    g_totalBytes / 1e6 / g_listSeconds);
        const double ratio = g_listSeconds / g_catSeconds;
        std::printf("Ratio:            %7.2f x  (goal <= 1.3: %s)\n", ratio,
                    ratio <= 1.3 ? "met" : "NOT met");
    }
    const std::string small = g_root + "small.rkm";
    RecordingOptions smallOptions;
    smallOptions.targetSize = 1000 * 1000;
    WriteRecording(small, smallOptions);
    const long smallKb = SummaryPeakResidentKb(small);
    const long largeKb = SummaryPeakResidentKb(g_files.front());
    std::printf("Peak resident memory of a summary, 1 MB file: %ld kB; %.0f MB file: %ld kB\n", smallKb,
                fs::file_size(g_files.front()) / 1e6, largeKb);
    if (largeKb < 0 || largeKb > smallKb + 1024)
        status = 1;

    fs::remove_all(g_root);
    benchmark::Shutdown();
    return status;
}
