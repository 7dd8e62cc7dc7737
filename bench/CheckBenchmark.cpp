// Judging a survey of 50 recordings (500 MB) as `kelsit-cli check` does,
// against reading the same bytes with cat, once the files are cached; and the
// peak memory of judging one recording, small file against large, and of the
// survey profile of all the recordings (what a survey report holds). Also
// the time and peak memory of judging recordings flooded with findings of one
// kind (a rejected fix every second, a recording gap between every two
// cycles), and looking up the baseline's Off for each cycle against a
// baseline of two million one-point runs.
//
// Measured on a loaded two-core machine, --flood=300000: a check of 300,000
// rejected fixes took 6.50 s and 130 MB when it kept every finding, 0.04 s
// and 3 MB with the first 100 of a kind and one for the rest (300,000
// recording gaps: 7.00 s and 135 MB, then 0.04 s and 3 MB); 2,400 lookups in
// the baseline took 26.1 s of processor time when each looked at every run,
// 0.3 ms with the search tree (24,000: 3.5 ms).
//
// Also a check with each fix placed along a pipeline's route of 20,000
// vertices, against the same check without (goal: at most twice its time).
//
// Run: build/bin/CheckBenchmark [--total-mb=N] [--files=N] [--flood=N] [benchmark options]

#include "BenchSupport.h"
#include "CatBaseline.h"
#include "geo/Route.h"
#include "logger/LoggerDataFiles.h"
#include "recording/DataFileBuilder.h"
#include "survey/Polarisation.h"
#include "survey/SurveyCheck.h"
#include "survey/SurveyProfile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <malloc.h>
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
double g_routeSeconds = 0;

// A pipeline of 20,000 vertices (about 26 km) along the generated recordings'
// walk, a metre and a bit apart, each half a metre to one side or the other.
survey::ChainageOptions AlongARoute() {
    const RecordingOptions walk;
    std::vector<geo::LatLon> vertices;
    for (int i = 0; i < 20'000; ++i) {
        const double aside = i % 2 ? 0.5e-5 : -0.5e-5;
        vertices.push_back(
            {(walk.latitude + 100.0 * i) * 1e-7 + aside, (walk.longitude + 100.0 * i) * 1e-7 - aside});
    }
    survey::ChainageOptions options;
    options.route = survey::RouteOptions{
        std::make_shared<const geo::Route>(*geo::Route::FromVertices(vertices)), "bench", {}, 0, 10};
    return options;
}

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

// The same check, each fix placed along a route of 20,000 vertices.
void CheckSurveysOnRoute(benchmark::State& state) {
    const survey::ChainageOptions route = AlongARoute();
    TimeJob(state, g_drive.totalBytes, g_routeSeconds, [&route] {
        const survey::CheckResult result =
            survey::CheckSurvey(ListLoggerDataFiles(g_drive.root).files, {}, 0, nullptr, route);
        benchmark::DoNotOptimize(result.pass);
        return true;
    });
}

// A baseline of many one-point runs 2 m apart, as a baseline of a recording
// gap between every two cycles gives.
survey::Baseline ManyRunBaseline(std::size_t count) {
    std::vector<survey::BaselineRun> runs;
    for (std::size_t i = 0; i < count; ++i)
        runs.push_back({{2.0 * static_cast<double>(i)}, {-0.7f}});
    return survey::Baseline(42, std::move(runs));
}

// The baseline's Off at each of state.range(0) cycles a metre apart, as a
// check of a survey of that many cycles against the baseline asks for it.
void BaselineLookup(benchmark::State& state) {
    {
        const survey::Baseline baseline = ManyRunBaseline(2'000'000);
        const auto cycles = static_cast<std::size_t>(state.range(0));
        for (auto _ : state) {
            double sum = 0;
            for (std::size_t i = 0; i < cycles; ++i)
                sum += survey::BaselineOffAt(baseline, 1000.0 + static_cast<double>(i)).value_or(0);
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cycles));
    }
    // The peaks of memory measured later, in children of this process, do not count the baseline.
    ::malloc_trim(0);
}

BENCHMARK(CatBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CheckSurveys)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CheckSurveysOnRoute)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BaselineLookup)->Unit(benchmark::kMillisecond)->Arg(2400)->Arg(24000)->Iterations(1);

// A recording of seconds cycles: with a rejected fix (no valid solution) in
// each second, or with a recording gap (20 s) after each cycle.
bool WriteFlood(const std::string& path, std::uint64_t seconds, bool gaps) {
    constexpr std::uint64_t kStart = 451234567000;
    HeaderRecord header;
    header.stationSeries = 42;
    header.chainage = 1000;
    header.fileStartDate = kStart;
    header.cycleDuration = 1000;
    header.offDuration = 200;
    header.HeaderFlags = kFlagCycleOnFirst;
    DataFileBuilder builder;
    builder.Add(header);
    for (std::uint64_t i = 0; i < seconds; ++i) {
        const std::uint64_t time = kStart + i * (gaps ? 20'000 : 1000);
        builder.Add(DataPointRecord{time, 5, -1200});
        builder.Add(DataPointRecord{time + 500, 3, -950});
        if (!gaps)
            builder.Add(GpsPointRecord{time + 700, 520000000, -14567890, 10, 12, 8, 0});
    }
    return builder.WriteFile(path);
}

// The time of judging the flooded recording at path, in a child process as
// the peaks of memory are measured.
void PrintFloodTime(const std::string& what, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    PeakResidentKb([&] { return survey::CheckRecording(path, {}).read.Whole(); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Check of %s (%.1f MB): %.2f s\n", what.c_str(), fs::file_size(path) / 1e6, seconds);
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t totalMb = NumberOption(argc, argv, "--total-mb=", 500);
    const int fileCount = static_cast<int>(NumberOption(argc, argv, "--files=", 50));
    const std::uint64_t flood = NumberOption(argc, argv, "--flood=", 300'000);
    benchmark::Initialize(&argc, argv);
    if (!MakeCachedDrive(g_drive, totalMb, fileCount))
        return 1;

    benchmark::RunSpecifiedBenchmarks();

    PrintAgainstCat("check", g_catSeconds, g_checkSeconds, g_drive.totalBytes, 1.5);
    // Against the check without a route, which takes the place of cat in the lines.
    std::printf("\nA check along a route of 20,000 vertices, against one without:");
    PrintAgainstCat("check --route", g_checkSeconds, g_routeSeconds, g_drive.totalBytes, 2.0);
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
    // A check holds the first 100 findings of each kind and counts the rest:
    // memory stays flat in their number.
    const std::string rejected = g_drive.root + "rejected.rkm", gaps = g_drive.root + "gaps.rkm";
    if (!WriteFlood(rejected, flood, false) || !WriteFlood(gaps, flood, true))
        status = 1;
    ::malloc_trim(0); // the files were built in memory
    for (const auto& [kind, path] :
         {std::pair{" rejected fixes", rejected}, std::pair{" recording gaps", gaps}}) {
        const std::string what = std::to_string(flood) + kind;
        PrintFloodTime(what, path);
        if (!PeakMemoryStaysFlat(("a check of " + what).c_str(), g_drive, path, [](const std::string& file) {
                return survey::CheckRecording(file, {}).read.Whole();
            }))
            status = 1;
    }
    fs::remove_all(g_drive.root);
    benchmark::Shutdown();
    return status;
}
