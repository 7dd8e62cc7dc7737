#pragma once
// What the listing and checking benchmarks share: a simulated logger drive in
// the page cache, their yardstick (the time cat takes to read the same files,
// as a shell would run it), the timing of a job over the drive, and whether
// its memory stays flat from a small recording to a large one.

#include "BenchSupport.h"
#include "recording/DataFileBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

// cat FILE... > /dev/null; true when it read them all.
inline bool RunCat(std::vector<std::string>& files) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (std::string& file : files)
        argv.push_back(file.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, "cat", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The benchmark body of a job: runs it once an iteration and keeps the fastest time in `fastest`.
inline void TimeJob(benchmark::State& state, std::uint64_t totalBytes, double& fastest,
                    const std::function<bool()>& job) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!job())
            state.SkipWithError("the job failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalBytes));
}

inline void TimeCat(benchmark::State& state, std::vector<std::string>& files, std::uint64_t totalBytes,
                    double& fastest) {
    TimeJob(state, totalBytes, fastest, [&] { return RunCat(files); });
}

// A simulated logger drive: fileCount recordings, totalMb in all, in data
// folders of ten, each recording its own seed; read once into the page cache.
struct CachedDrive {
    std::string root; // ending in "/"
    std::vector<std::string> files;
    std::uint64_t totalBytes = 0;
};

inline bool MakeCachedDrive(CachedDrive& drive, std::uint64_t totalMb, int fileCount) {
    drive.root = MakeRunFolder();
    if (drive.root.empty() || fileCount < 1)
        return false;
    for (int i = 0; i < fileCount; ++i) {
        char folder[32];
        char name[32];
        std::snprintf(folder, sizeof folder, "S%07d", 100 + i / 10);
        std::snprintf(name, sizeof name, "DRVX%04d.rkm", i % 10 + 1);
        std::filesystem::create_directories(drive.root + folder);
        kelsit::RecordingOptions options;
        options.seed = static_cast<std::uint64_t>(i + 1);
        options.targetSize = totalMb * 1000 * 1000 / static_cast<std::uint64_t>(fileCount);
        const std::string path = drive.root + folder + "/" + name;
        if (!kelsit::WriteRecording(path, options))
            return false;
        drive.files.push_back(path);
        drive.totalBytes += std::filesystem::file_size(path);
    }
    std::printf("Generated %zu files, %.1f MB in %s\n", drive.files.size(), drive.totalBytes / 1e6,
                drive.root.c_str());
    RunCat(drive.files); // into the page cache
    return true;
}

// Prints both times and the job's ratio to cat against its goal.
inline void PrintAgainstCat(const char* job, double catSeconds, double jobSeconds, std::uint64_t bytes,
                            double goal) {
    if (catSeconds <= 0 || jobSeconds <= 0)
        return;
    std::printf("\n%-18s%7.3f s  %7.1f MB/s\n", "cat > /dev/null:", catSeconds, bytes / 1e6 / catSeconds);
    std::printf("%-18s%7.3f s  %7.1f MB/s\n", (std::string(job) + ":").c_str(), jobSeconds,
                bytes / 1e6 / jobSeconds);
    const double ratio = jobSeconds / catSeconds;
    std::printf("%-18s%7.2f x  (goal <= %.1f: %s)\n", "Ratio:", ratio, goal,
                ratio <= goal ? "met" : "NOT met");
}

// The peak memory of job on a new 1 MB recording against on large, printed;
// false when it grows by more than 1 MB.
inline bool PeakMemoryStaysFlat(const char* what, const CachedDrive& drive, const std::string& large,
                                const std::function<bool(const std::string&)>& job) {
    const std::string small = drive.root + "small.rkm";
    kelsit::RecordingOptions smallOptions;
    smallOptions.targetSize = 1000 * 1000;
    kelsit::WriteRecording(small, smallOptions);
    const long smallKb = PeakResidentKb([&] { return job(small); });
    const long largeKb = PeakResidentKb([&] { return job(large); });
    std::printf("Peak resident memory of %s, 1 MB file: %ld kB; %.0f MB file: %ld kB\n", what, smallKb,
                std::filesystem::file_size(large) / 1e6, largeKb);
    return largeKb >= 0 && largeKb <= smallKb + 1024;
}

} // namespace bench
