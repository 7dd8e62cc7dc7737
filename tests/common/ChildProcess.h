#pragma once
// Runs a piece of a test in a child process, for what must not touch the test
// process: a file size limit standing for a disk that fills up, an alarm that
// ends a call that would block for ever, a change of user.

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildLimits {
    // Files may not grow beyond this many bytes; a write past it fails with
    // EFBIG instead of killing the child.
    std::optional<rlim_t> fileSize;
    // The child is killed by SIGALRM after this many seconds; 0: no alarm.
    unsigned alarmSeconds = 0;
};

struct ChildEnd {
    std::optional<int> exitStatus; // none: killed (see signal) or never started
    int signal = 0;
};

// body's return value is the child's exit status (0 to 255).
inline ChildEnd RunInChild(const std::function<int()>& body, ChildLimits limits = {}) {
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        if (limits.alarmSeconds > 0)
            ::alarm(limits.alarmSeconds);
        if (limits.fileSize) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit fsize{*limits.fileSize, *limits.fileSize};
            ::setrlimit(RLIMIT_FSIZE, &fsize);
        }
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return {};
    if (WIFSIGNALED(status))
        return {std::nullopt, WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

// A disk that fills up at `bytes`.
inline ChildLimits FileSizeLimit(rlim_t bytes) {
    return {bytes, 0};
}
