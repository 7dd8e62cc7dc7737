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

CachedDrive g_drive;
double g_catSeconds = 0;
double g_checkSeconds = 0;

void CatBaseline(benchmark::State& state) {
    TimeCat(state, g_drive.files, g_drive.totalBytes, g_catSeconds);
}

// What check does: the logger walk, then the judgement, on one thread per processor.
void CheckSurveys(benchmark::State& state) {
    TimeJob(state, g_drive.totalBytes, g_checkSeconds, [] {
        const survey::CheckResult result = survey::CheckSurvey(ListLoggerDataFiles(g_drive.root).files, {});
        benchmark::DoNotOptimize(result.pass);
        return true;
    });
}

BENCHMARK(CatBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CheckSurveys)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t totalMb = NumberOption(argc, argv, "--total-mb=", 500);
    const int fileCount = static_cast<int>(NumberOption(argc, argv, "--files=", 50));
    benchmark::Initialize(&argc, argv);
    if (!MakeCachedDrive(g_drive, totalMb, fileCount))
        return 1;

    benchmark::RunSpecifiedBenchmarks();

    PrintAgainstCat("check", g_catSeconds, g_checkSeconds, g_drive.totalBytes, 1.5);
    int status = PeakMemoryStaysFlat(
                     "a check", g_drive, g_drive.files.front(),
                     [](const std::string& file) { return survey::CheckRecording(file, {}).read.Whole(); })
                     ? 0
                     : 1;
    // The profile keeps at most 8192 bins a recording, whatever its size.
    constexpr long kProfileGoalKb = 400 * 1024;
    const long profileKb =
        PeakResidentKb([&] { return !survey::BuildSurveyProfiles(g_drive.files, {}).surveys.empty(); });
    std::printf("Peak resident memory of the survey profile of %zu recordings: %ld kB (goal <= %ld kB)\n",
                g_drive.files.size(), profileKb, kProfileGoalKb);
    if (profileKb < 0 || profileKb > kProfileGoalKb)
        status = 1;
    fs::remove_all(g_drive.root);
    benchmark::Shutdown();
    return status;
}
