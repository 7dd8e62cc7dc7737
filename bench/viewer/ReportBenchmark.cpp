// The PDF survey report without a display: kelsit-viewer --report run as a
// child process, timed from start to exit with its peak resident memory, on
// one large generated recording and on many small ones along one line (the
// goals: 100 MB within 10 s; 100 recordings within 60 s and 400 MB).
//
// Run: build/bin/ReportBenchmark [--size-mb=N] [--files=N] [--file-mb=N] [benchmark options]

#include "BenchSupport.h"
#include "recording/DataFileBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kelsit;
using bench::ChildRun;
using bench::RunChild;

namespace {

std::string g_folder;
std::string g_large;      // one large recording
std::string g_manyFolder; // the small recordings of one survey

ChildRun ReportOf(const std::string& input, const std::string& output) {
    return RunChild({KELSIT_VIEWER_PROGRAM, "--report", "--to", output, input});
}

void Report(benchmark::State& state, const std::string& input) {
    const std::string output = g_folder + "report.pdf";
    if (!bench::TimeChildRuns(
            state, [&] { return ReportOf(input, output); }, "kelsit-viewer --report failed"))
        return;
    state.counters["pdf_MB"] = static_cast<double>(fs::file_size(output)) / 1e6;
}

bool WriteRecordings(std::uint64_t largeMb, std::uint64_t files, std::uint64_t fileMb) {
    RecordingOptions large;
    large.targetSize = largeMb * 1000 * 1000;
    if (!WriteRecording(g_large, large))
        return false;
    for (std::uint64_t i = 0; i < files; ++i) {
        // One station series walked in pieces: each recording starts where
        // the one before ended, about 650 m on per megabyte.
        RecordingOptions small;
        small.seed = i + 1;
        small.targetSize = fileMb * 1000 * 1000;
        small.chainage = static_cast<std::uint32_t>(1500 + i * fileMb * 650);
        small.startTime += i * fileMb * 30'000'000;
        char name[32];
        std::snprintf(name, sizeof name, "DRVX%04llu.rkm", static_cast<unsigned long long>(i));
        if (!WriteRecording(g_manyFolder + name, small))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t largeMb = bench::NumberOption(argc, argv, "--size-mb=", 100);
    const std::uint64_t files = bench::NumberOption(argc, argv, "--files=", 100);
    const std::uint64_t fileMb = bench::NumberOption(argc, argv, "--file-mb=", 1);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
        if (std::string_view(argv[i]).rfind("--size-mb=", 0) != 0 &&
            std::string_view(argv[i]).rfind("--files=", 0) != 0 &&
            std::string_view(argv[i]).rfind("--file-mb=", 0) != 0)
            args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    ::setenv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "kelsit-bench-config").c_str(), 1);
    g_folder = bench::MakeRunFolder();
    g_large = g_folder + "large.rkm";
    g_manyFolder = bench::FreshFolder(g_folder, "many");
    if (g_folder.empty() || !WriteRecordings(largeMb, files, fileMb)) {
        std::fprintf(stderr, "cannot write the recordings under %s\n", g_folder.c_str());
        return 1;
    }
    bench::PrintLoad("before");
    benchmark::RegisterBenchmark("ReportOfOneLargeRecording", [](benchmark::State& s) { Report(s, g_large); })
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReportOfManySmallRecordings",
                                 [](benchmark::State& s) { Report(s, g_manyFolder); })
        ->UseManualTime()
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::PrintLoad("after");
    fs::remove_all(g_folder);
    return 0;
}
