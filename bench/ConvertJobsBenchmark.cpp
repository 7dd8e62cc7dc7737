// kelsit-cli convert -j 2 against -j 1 on 20 recordings of 10 MB (200 MB in
// all), in pairs of runs one after the other, with both destination folders
// compared byte for byte. Uses the kelsit-cli next to this program.
//
// Run: build/bin/ConvertJobsBenchmark [--files=N] [--size-mb=N] [--pairs=N] [--jobs=N]
// Goal: median speed-up of -j 2 (or --jobs) over -j 1 of at least 1.6x.

#include "DataFileBuilder.h"
#include "FileCopy.h"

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

namespace {

std::string g_folder;
std::string g_cli;
std::vector<std::string> g_sources;
std::vector<double> g_serial, g_parallel;
unsigned g_jobs = 2;
bool g_failed = false;

std::string FreshFolder(const std::string& name) {
    const fs::path path = fs::path(g_folder) / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path.string();
}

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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PairedJobs(benchmark::State& state) {
    for (auto _ : state) {
        const double serial = RunConvert(1, FreshFolder("j1"));
        const double parallel = RunConvert(g_jobs, FreshFolder("jN"));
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

void PrintLoad(const char* when) {
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("Load average %s: %.2f %.2f %.2f (%ld cores online)\n", when, load[0], load[1], load[2],
                ::sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace

int main(int argc, char** argv) {
    int files = 20;
    std::uint64_t sizeMb = 10;
    int pairs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--files=", 8) == 0)
            files = std::max(1, std::atoi(argv[i] + 8));
        if (std::strncmp(argv[i], "--size-mb=", 10) == 0)
            sizeMb = std::strtoull(argv[i] + 10, nullptr, 10);
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            pairs = std::max(1, std::atoi(argv[i] + 8));
        if (std::strncmp(argv[i], "--jobs=", 7) == 0)
            g_jobs = static_cast<unsigned>(std::max(2, std::atoi(argv[i] + 7)));
    }
    benchmark::Initialize(&argc, argv);
    g_cli = (fs::read_symlink("/proc/self/exe").parent_path() / "kelsit-cli").string();
    if (!fs::exists(g_cli)) {
        std::fprintf(stderr, "no kelsit-cli next to this program: %s\n", g_cli.c_str());
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "kelsit-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    g_folder = pattern + "/";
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
        std::printf("  median: -j 1 %.3f s, -j %u %.3f s, speed-up %.2fx (goal >= 1.6x: %s)\n",
                    Median(g_serial), g_jobs, Median(g_parallel), speedUp,
                    speedUp >= 1.6 ? "met" : "NOT met");
        const bool same = SameFolders(fs::path(g_folder) / "j1", fs::path(g_folder) / "jN");
        std::printf("Outputs of -j %u byte-identical to -j 1: %s\n", g_jobs, same ? "yes" : "NO");
        if (!same)
            status = 1;
    }
    fs::remove_all(g_folder);
    benchmark::Shutdown();
    return status;
}
