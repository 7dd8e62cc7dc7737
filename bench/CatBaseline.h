#pragma once
// The yardstick of the listing and checking benchmarks: the time cat takes to
// read the same files, as a shell would run it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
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

// The benchmark body: runs cat once an iteration and keeps the fastest time in `fastest`.
inline void TimeCat(benchmark::State& state, std::vector<std::string>& files, std::uint64_t totalBytes,
                    double& fastest) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunCat(files))
            state.SkipWithError("cat failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * totalBytes));
}

} // namespace bench
