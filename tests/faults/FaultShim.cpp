// Preloaded into an extraction to fail or kill it at a chosen file operation,
// and to write a trace of the operations on the test's files.
//
// Environment:
//   KELSIT_FAULT_UNDER  only paths starting with this are seen (the test's folder)
//   KELSIT_FAULT_OP     open, write, truncate, fsync, rename, close or unlink;
//                       empty traces only
//   KELSIT_FAULT_MATCH  only paths containing this count towards KELSIT_FAULT_AT
//   KELSIT_FAULT_AT     the counted call (1 for the first) that the fault hits
//   KELSIT_FAULT_MODE   once: that call fails; from: it and every later one fail;
//                       kill-before / kill-after: SIGKILL before or after that call;
//                       full (write only): a drive without free space, where every
//                       write on a matching path that reaches past the file's end
//                       fails with ENOSPC and one over the file's own bytes does not
//   KELSIT_FAULT_LOG    trace file: one line per seen call, "op rc path [path]"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Settings {
    std::string under;
    std::string op;
    std::string match;
    long at = 0;
    std::string mode = "once";
    int log = -1;
};

const Settings& Config() {
    static const Settings settings = [] {
        Settings s;
        auto text = [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        };
        s.under = text("KELSIT_FAULT_UNDER");
        s.op = text("KELSIT_FAULT_OP");
        s.match = text("KELSIT_FAULT_MATCH");
        s.at = std::atol(text("KELSIT_FAULT_AT").c_str());
        if (!text("KELSIT_FAULT_MODE").empty())
            s.mode = text("KELSIT_FAULT_MODE");
        const std::string log = text("KELSIT_FAULT_LOG");
        if (!log.empty())
            s.log = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, log.c_str(),
                                               O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        return s;
    }();
    return settings;
}

std::atomic<long> g_counted{0};

std::string FdPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string AbsolutePath(int dirfd, const char* path) {
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    if (dirfd == AT_FDCWD) {
        char cwd[4096];
        return std::string(::getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + path;
    }
    return FdPath(dirfd) + "/" + path;
}

bool Seen(const std::string& path) {
    const Settings& s = Config();
    return !s.under.empty() && path.compare(0, s.under.size(), s.under) == 0;
}

enum class Action { None, Fail, KillBefore, KillAfter };

// Counts the call when it is the fault's operation on a matching path.
Action Decide(const char* op, const std::string& path, const std::string& other = {}) {
    const Settings& s = Config();
    if (s.op != op || s.mode == "full")
        return Action::None;
    if (!s.match.empty() && path.find(s.match) == std::string::npos &&
        other.find(s.match) == std::string::npos)
        return Action::None;
    const long n = ++g_counted;
    const bool hit = s.mode == "from" ? n >= s.at : n == s.at;
    if (!hit)
        return Action::None;
    if (s.mode == "kill-before")
        return Action::KillBefore;
    if (s.mode == "kill-after")
        return Action::KillAfter;
    return Action::Fail;
}

void Trace(const char* op, long rc, const std::string& path, const std::string& other = {}) {
    const int log = Config().log;
    if (log < 0)
        return;
    std::string line = std::string(op) + " " + std::to_string(rc) + " " + path;
    if (!other.empty())
        line += " " + other;
    line += "\n";
    ::syscall(SYS_write, log, line.data(), line.size());
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Runs one seen call with the fault applied; real() performs it.
template <typename Real>
long Around(const char* op, const std::string& path, const std::string& other, int failErrno, Real real) {
    if (!Seen(path) && !Seen(other))
        return real();
    const Action action = Decide(op, path, other);
    if (action == Action::KillBefore) {
        Trace(op, -9, path, other);
        ::raise(SIGKILL);
    }
    if (action == Action::Fail) {
        Trace(op, -1, path, other);
        errno = failErrno;
        return -1;
    }
    const long rc = real();
    const int saved = errno;
    Trace(op, rc < 0 ? -1 : 0, path, other);
    if (action == Action::KillAfter)
        ::raise(SIGKILL);
    errno = saved;
    return rc;
}

// A write that the full drive refuses: it would need space beyond the file's end.
bool NeedsSpaceOnAFullDrive(int fd, const std::string& path, size_t size) {
    const Settings& s = Config();
    if (s.mode != "full" || s.op != "write" || !Seen(path) ||
        (!s.match.empty() && path.find(s.match) == std::string::npos))
        return false;
    struct stat info {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return ::fstat(fd, &info) != 0 || at < 0 || at + static_cast<off_t>(size) > info.st_size;
}

int OpenAt(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
    using OpenAtFn = int (*)(int, const char*, int, ...);
    static const OpenAtFn real = Next<OpenAtFn>(name);
    return static_cast<int>(Around("open", AbsolutePath(dirfd, path), {}, EIO,
                                   [&] { return long(real(dirfd, path, flags, mode)); }));
}

int Open(const char* name, const char* path, int flags, mode_t mode) {
    using OpenFn = int (*)(const char*, int, ...);
    static const OpenFn real = Next<OpenFn>(name);
    return static_cast<int>(
        Around("open", AbsolutePath(AT_FDCWD, path), {}, EIO, [&] { return long(real(path, flags, mode)); }));
}

mode_t ModeArgument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return Open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return Open("open64", path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    return OpenAt("openat64", dirfd, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd <= 2)
        return real(fd, data, size);
    const std::string path = FdPath(fd);
    if (NeedsSpaceOnAFullDrive(fd, path, size)) {
        Trace("write", -1, path);
        errno = ENOSPC;
        return -1;
    }
    return Around("write", path, {}, ENOSPC, [&] { return long(real(fd, data, size)); });
}

int ftruncate(int fd, off_t length) {
    static const auto real = Next<int (*)(int, off_t)>("ftruncate");
    return static_cast<int>(Around("truncate", FdPath(fd), {}, EIO, [&] { return long(real(fd, length)); }));
}

int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    return static_cast<int>(Around("fsync", FdPath(fd), {}, EIO, [&] { return long(real(fd)); }));
}

int close(int fd) {
    static const auto real = Next<int (*)(int)>("close");
    if (fd <= 2)
        return real(fd);
    const std::string path = FdPath(fd);
    if (!Seen(path))
        return real(fd);
    // A failed close still releases the descriptor, as the kernel's does.
    const Action action = Decide("close", path);
    if (action == Action::KillBefore) {
        Trace("close", -9, path);
        ::raise(SIGKILL);
    }
    const int rc = real(fd);
    Trace("close", action == Action::Fail || rc < 0 ? -1 : 0, path);
    if (action == Action::KillAfter)
        ::raise(SIGKILL);
    if (action == Action::Fail) {
        errno = EIO;
        return -1;
    }
    return rc;
}

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    return static_cast<int>(Around("rename", AbsolutePath(AT_FDCWD, from), AbsolutePath(AT_FDCWD, to), EIO,
                                   [&] { return long(real(from, to)); }));
}

int unlink(const char* path) {
    static const auto real = Next<int (*)(const char*)>("unlink");
    return static_cast<int>(
        Around("unlink", AbsolutePath(AT_FDCWD, path), {}, EROFS, [&] { return long(real(path)); }));
}

} // extern "C"
