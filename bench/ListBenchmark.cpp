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

CachedDrive g_drive;
double g_catSeconds = 0;
double g_listSeconds = 0;

void CatBaseline(benchmark::State& state) {
    TimeCat(state, g_drive.files, g_drive.totalBytes, g_catSeconds);
}

// What list does: the logger walk, then the summaries, on one thread per processor.
void ListSummaries(benchmark::State& state) {
    TimeJob(state, g_drive.totalBytes, g_listSeconds, [] {
        std::uint64_t cycles = 0;
        SummarizeEach(ListLoggerDataFiles(g_drive.root).files, 0,
                      [&](const RecordingSummary& summary) { cycles += summary.cycles; });
        benchmark::DoNotOptimize(cycles);
        return true;
    });
}

BENCHMARK(CatBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ListSummaries)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t totalMb = NumberOption(argc, argv, "--total-mb=", 500);
    const int fileCount = static_cast<int>(NumberOption(argc, argv, "--files=", 50));
    benchmark::Initialize(&argc, argv);
    if (!MakeCachedDrive(g_drive, totalMb, fileCount))
        return 1;

    benchmark::RunSpecifiedBenchmarks();

    PrintAgainstCat("list summaries", g_catSeconds, g_listSeconds, g_drive.totalBytes, 1.3);
    int status =
        PeakMemoryStaysFlat("a summary", g_drive, g_drive.files.front(),
                            [](const std::string& file) { return SummarizeRecording(file).read.Whole(); })
            ? 0
            : 1;

    fs::remove_all(g_drive.root);
    benchmark::Shutdown();
    return status;
}
