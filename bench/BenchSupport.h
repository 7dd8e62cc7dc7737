#pragma once
// What the benchmark programs share: their temporary folders, command-line
// numbers, medians, the machine's load, a job's peak memory, and timing a
// program run as a child.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// A new folder under the system's temporary folder, ending in "/"; empty on failure.
inline std::string MakeRunFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelsit-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

// runFolder/name, emptied and made afresh, ending in "/".
inline std::string FreshFolder(const std::string& runFolder, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(runFolder) / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string() + "/";
}

// The value of "--NAME=VALUE" among the arguments (prefix is "--NAME="), else fallback.
inline std::uint64_t NumberOption(int argc, char** argv, const char* prefix, std::uint64_t fallback) {
    const std::size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0)
            fallback = std::strtoull(argv[i] + length, nullptr, 10);
    }
    return fallback;
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Figures are only comparable at a similar load: each program prints it.
inline void PrintLoad(const char* when) {
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("Load average %s: %.2f %.2f %.2f (%ld cores online)\n", when, load[0], load[1], load[2],
                ::sysconf(_SC_NPROCESSORS_ONLN));
}

// Peak resident memory in kB of job run alone in a child process; -1 when
// the job failed.
inline long PeakResidentKb(const std::function<bool()>& job) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(job() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0; // user and system: the time on an otherwise idle machine
    long peakKb = 0;
    int status = -1;
};

// Runs args[0] with args as its arguments and waits for it.
inline ChildRun RunChild(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    rusage usage{};
    ::wait4(pid, &run.status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

// Runs the child once per iteration and takes its wall time as the
// iteration's; the last run's peak memory and CPU time become counters. A
// failed run skips the benchmark with failure, and false is given back.
inline bool TimeChildRuns(benchmark::State& state, const std::function<ChildRun()>& run,
                          const char* failure) {
    ChildRun last;
    for (auto _ : state) {
        last = run();
        if (last.status != 0) {
            state.SkipWithError(failure);
            return false;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["peak_MB"] = static_cast<double>(last.peakKb) / 1024.0;
    state.counters["child_cpu_s"] = last.cpuSeconds;
    return true;
}

} // namespace bench
