// kelsit-cli convert -j 2 against -j 1 on 20 recordings of 10 MB (200 MB in
// all), in pairs of runs one after the other, with both destination folders
// compared byte for byte. Uses the kelsit-cli next to this program.
//
// Run: build/bin/ConvertJobsBenchmark [--files=N] [--size-mb=N] [--pairs=N] [--jobs=N]
// Goal: -j 2 (or --jobs) never slower than -j 1 (median speed-up at least
// 1.0x). A conversion on its own already keeps two cores busy (two passes over
// its copy, each writing two of the CSV files); side by side, each makes one
// pass, so more jobs can only overlap what is left.

#include "BenchSupport.h"
#include "io/FileCopy.h"
#include "recording/DataFileBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace kelsit;
using namespace bench;

namespace {

std::string g_folder;
std::string g_cli;
std::vector<std::string> g_sources;
std::vector<double> g_serial, g_parallel;
unsigned g_jobs = 2;
bool g_failed = false;

// Runs kelsit-cli convert with its lines sent to /dev/null; seconds taken, or
// a negative number when it failed.
double RunConvert(unsigned jobs, const std::string& destination) {
    std::vector<std::string> arguments = {g_cli,   "convert", "-j",       std::to_string(jobs),
                                          "--utc", "--to",    destination};
    arguments.insert(arguments.end(), g_sources.begin(), g_sources.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = 0;
    const bool ran = ::posix_spawn(&child, g_cli.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
                     ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return ran ? seconds : -1;
}

void PairedJobs(benchmark::State& state) {
    for (auto _ : state) {
        const double serial = RunConvert(1, FreshFolder(g_folder, "j1"));
        const double parallel = RunConvert(g_jobs, FreshFolder(g_folder, "jN"));
        if (serial < 0 || parallel < 0) {
            g_failed = true;
            state.SkipWithError("kelsit-cli convert failed");
            break;
        }
        state.SetIterationTime(parallel);
        g_serial.push_back(serial);
        g_parallel.push_back(parallel);
    }
    if (!g_serial.empty())
        state.counters["speed-up"] = Median(g_serial) / Median(g_parallel);
}

bool SameFolders(const fs::path& a, const fs::path& b) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(a)) {
        if (!SameFileContents(entry.path().string(), (b / entry.path().filename()).string())) {
            std::printf("DIFFERS: %s\n", entry.path().filename().c_str());
            return false;
        }
        ++count;
    }
    return count ==
           static_cast<std::size_t>(std::distance(fs::directory_iterator(b), fs::directory_iterator()));
}

} // namespace

int main(int argc, char** argv) {
    const int files = static_cast<int>(std::max<std::uint64_t>(1, NumberOption(argc, argv, "--files=", 20)));
    const std::uint64_t sizeMb = NumberOption(argc, argv, "--size-mb=", 10);
    const int pairs = static_cast<int>(std::max<std::uint64_t>(1, NumberOption(argc, argv, "--pairs=", 3)));
    g_jobs = static_cast<unsigned>(std::max<std::uint64_t>(2, NumberOption(argc, argv, "--jobs=", g_jobs)));
    benchmark::Initialize(&argc, argv);
    g_cli = (fs::read_symlink("/proc/self/exe").parent_path() / "kelsit-cli").string();
    if (!fs::exists(g_cli)) {
        std::fprintf(stderr, "no kelsit-cli next to this program: %s\n", g_cli.c_str());
        return 1;
    }
    g_folder = MakeRunFolder();
    if (g_folder.empty())
        return 1;
    std::uint64_t total = 0;
    for (int i = 0; i < files; ++i) {
        RecordingOptions options;
        options.seed = static_cast<std::uint64_t>(i) + 1;
        options.stationSeries = 100 + static_cast<std::uint32_t>(i); // a name of its own
        options.targetSize = sizeMb * 1000 * 1000;
        const std::string path = g_folder + "DRVX" + std::to_string(1000 + i) + ".rkm";
        if (!WriteRecording(path, options))
            return 1;
        g_sources.push_back(path);
        total += fs::file_size(path);
    }
    std::printf("Generated %d recordings, %.1f MB in all\n", files, total / 1e6);
    PrintLoad("before");

    benchmark::RegisterBenchmark("PairedJobs", PairedJobs)
        ->Iterations(pairs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    PrintLoad("after");

    int status = g_failed ? 1 : 0;
    if (!g_serial.empty()) {
        std::printf("\n%zu paired runs (wall s):\n", g_serial.size());
        for (std::size_t i = 0; i < g_serial.size(); ++i)
            std::printf("  pair %zu: -j 1 %7.3f   -j %u %7.3f   %5.2fx\n", i + 1, g_serial[i], g_jobs,
                        g_parallel[i], g_serial[i] / g_parallel[i]);
        const double speedUp = Median(g_serial) / Median(g_parallel);
        std::printf("  median: -j 1 %.3f s, -j %u %.3f s, speed-up %.2fx (goal >= 1.0x, never slower: %s)\n",
                    Median(g_serial), g_jobs, Median(g_parallel), speedUp,
                    speedUp >= 1.0 ? "met" : "NOT met");
        const bool same = SameFolders(fs::path(g_folder) / "j1", fs::path(g_folder) / "jN");
        std::printf("Outputs of -j %u byte-identical to -j 1: %s\n", g_jobs, same ? "yes" : "NO");
        if (!same)
            status = 1;
    }
    fs::remove_all(g_folder);
    benchmark::Shutdown();
    return status;
}
