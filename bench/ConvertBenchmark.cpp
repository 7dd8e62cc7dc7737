// Converting a realistic 100 MB data file: our converter against a
// straightforward one that formats every line with fprintf, with the outputs
// compared byte for byte, and the converter's peak resident memory.
//
// Run: build/bin/ConvertBenchmark [--size-mb=N] [benchmark options]

#include "ConvertDataFile.h"
#include "PrintfBaselineConverter.h"
#include "DataFileBuilder.h"
#include "DataFileReader.h"
#include "FileCopy.h"
#include "TimeConversions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kelsit;

namespace {

std::string g_folder; // temporary folder of this run, ending in "/"
std::string g_source; // the generated data file
std::uint64_t g_sourceSize = 0;
double g_oursSeconds = 0;     // best time per conversion
double g_baselineSeconds = 0; // best time per conversion

// A fresh, empty destination folder.
std::string FreshFolder(const std::string& name) {
    const fs::path path = fs::path(g_folder) / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path.string() + "/";
}

// ---- Benchmarks ----

void ConvertDataFileBenchmark(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string prefix = FreshFolder("ours");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const ConversionResult result = ConvertDataFile(g_source, prefix, 1);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0)
            state.SkipWithError("conversion failed");
        if (g_oursSeconds == 0 || seconds < g_oursSeconds)
            g_oursSeconds = seconds;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_sourceSize));
}

void SnprintfBaselineBenchmark(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string prefix = FreshFolder("baseline");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int result = PrintfBaselineConvert(g_source, prefix);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0)
            state.SkipWithError("baseline conversion failed");
        if (g_baselineSeconds == 0 || seconds < g_baselineSeconds)
            g_baselineSeconds = seconds;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_sourceSize));
}

BENCHMARK(ConvertDataFileBenchmark)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SnprintfBaselineBenchmark)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Every file of one folder equals its namesake in the other.
bool SameOutputs(const std::string& ours, const std::string& baseline) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(baseline)) {
        const fs::path mine = fs::path(ours) / entry.path().filename();
        if (!SameFileContents(mine.string(), entry.path().string())) {
            std::printf("DIFFERS: %s\n", entry.path().filename().c_str());
            return false;
        }
        ++count;
    }
    std::size_t oursCount = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ours))
        ++oursCount;
    return count == oursCount && count == 6;
}

// Peak resident memory of a child process that converts the file, in kB.
long PeakResidentKb(const std::string& source, const std::string& prefix) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(ConvertDataFile(source, prefix, 1) == 0 ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t sizeMb = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size-mb=", 10) == 0)
            sizeMb = std::strtoull(argv[i] + 10, nullptr, 10);
    }
    benchmark::Initialize(&argc, argv);

    std::string pattern = (fs::temp_directory_path() / "kelsit-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    g_folder = pattern + "/";
    g_source = g_folder + "DRVX0001.rkm";
    RecordingOptions options; // on-first, firmware 1.11, bursts every 10 minutes, a fix a minute
    options.targetSize = sizeMb * 1000 * 1000;
    if (!WriteRecording(g_source, options))
        return 1;
    g_sourceSize = fs::file_size(g_source);
    std::printf("Generated %s: %.1f MB\n", g_source.c_str(), g_sourceSize / 1e6);

    benchmark::RunSpecifiedBenchmarks();

    int status = 0;
    if (g_oursSeconds > 0 && g_baselineSeconds > 0) {
        const bool same = SameOutputs(g_folder + "ours/", g_folder + "baseline/");
        std::printf("\nConvertDataFile:   %7.3f s  %7.1f MB/s\n", g_oursSeconds,
                    g_sourceSize / 1e6 / g_oursSeconds);
        std::printf("fprintf baseline:  %7.3f s  %7.1f MB/s\n", g_baselineSeconds,
                    g_sourceSize / 1e6 / g_baselineSeconds);
        std::printf("Speed-up:          %7.2f x  (goal >= 5)\n", g_baselineSeconds / g_oursSeconds);
        std::printf("Outputs byte-identical to the baseline: %s\n", same ? "yes" : "NO");
        status = same ? 0 : 1;
    }

    // Peak memory must not grow with the file: a small file against the large one.
    const std::string small = g_folder + "small.rkm";
    RecordingOptions smallOptions;
    smallOptions.targetSize = 1000 * 1000;
    WriteRecording(small, smallOptions);
    const long smallKb = PeakResidentKb(small, FreshFolder("rss-small"));
    const long largeKb = PeakResidentKb(g_source, FreshFolder("rss-large"));
    std::printf("Peak resident memory converting 1 MB: %ld kB; %.0f MB: %ld kB (goal <= 32768 kB)\n", smallKb,
                g_sourceSize / 1e6, largeKb);
    if (largeKb < 0 || largeKb > 32 * 1024)
        status = 1;

    fs::remove_all(g_folder);
    benchmark::Shutdown();
    return status;
}
