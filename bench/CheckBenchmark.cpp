// Judging a survey of 50 recordings (500 MB) as `kelsit-cli check` does,
// against reading the same bytes with cat, once the files are cached; and the
// peak memory of judging one recording, small file against large, and of the
// survey profile of all the recordings (what a survey report holds).
//
// Run: build/bin/CheckBenchmark [--total-mb=N] [--files=N] [benchmark options]

#include "BenchSupport.h"
#include "CatBaseline.h"
#include "logger/LoggerDataFiles.h"
#include "recording/DataFileBuilder.h"
#include "survey/SurveyCheck.h"
#include "survey/SurveyProfile.h"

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
double g_checkSeconds = 0;

void CatBaseline(benchmark::State& state) {
    TimeCat(state, g_files, g_totalBytes, g_catSeconds);
}

// What check does: the logger walk, then the judgement, on one thread per processor.
void CheckSurveys(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const survey::CheckResult result = survey::CheckSurvey(ListLoggerDataFiles(g_root).files, {});
        benchmark::DoNotOptimize(result.pass);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_checkSeconds = g_checkSeconds == 0 ? seconds : std::min(g_checkSeconds, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_totalBytes));
}

BENCHMARK(CatBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CheckSurveys)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

long CheckPeakResidentKb(const std::string& file) {
    return PeakResidentKb([&] { return survey::CheckRecording(file, {}).read.Whole(); });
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
    if (g_catSeconds > 0 && g_checkSeconds > 0) {
        std::printf("\ncat > /dev/null:  %7.3f s  %7.1f MB/s\n", g_catSeconds,
                    g_totalBytes / 1e6 / g_catSeconds);
        std::printf("check:            %7.3f s  %7.1f MB/s\n", g_checkSeconds,
                    g_totalBytes / 1e6 / g_checkSeconds);
        std::printf("Ratio:            %7.2f x  (goal <= 1.5)\n", g_checkSeconds / g_catSeconds);
    }
    const std::string small = g_root + "small.rkm";
    RecordingOptions smallOptions;
    smallOptions.targetSize = 1000 * 1000;
    WriteRecording(small, smallOptions);
    const long smallKb = CheckPeakResidentKb(small);
    const long largeKb = CheckPeakResidentKb(g_files.front());
    std::printf("Peak resident memory of a check, 1 MB file: %ld kB; %.0f MB file: %ld kB\n", smallKb,
                fs::file_size(g_files.front()) / 1e6, largeKb);
    if (largeKb < 0 || largeKb > smallKb + 1024)
        status = 1;
    // The profile keeps at most 8192 bins a recording, whatever its size.
    constexpr long kProfileGoalKb = 400 * 1024;
    const long profileKb =
        PeakResidentKb([&] { return !survey::BuildSurveyProfiles(g_files, {}).surveys.empty(); });
    std::printf("Peak resident memory of the survey profile of %zu recordings: %ld kB (goal <= %ld kB)\n",
                g_files.size(), profileKb, kProfileGoalKb);
    if (profileKb < 0 || profileKb > kProfileGoalKb)
        status = 1;

    fs::remove_all(g_root);
    benchmark::Shutdown();
    return status;
}
