#include "export/ExportFile.h"

#include "io/FileSync.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {
namespace {

std::atomic<unsigned> g_temporaryCounter{0};

// The part file's name is ".NAME.kelsit-PID-N.part": the marker keeps the
// clean-up of abandoned part files away from other programs' part files, which
// may well be named ".NAME.PID-N.part".
constexpr std::string_view kPartMarker = ".kelsit-";
constexpr std::string_view kPartSuffix = ".part";

// In the same folder as the final name, so the final rename stays on one file system.
std::string TemporaryName(const std::string& finalPath) {
    const std::filesystem::path path(finalPath);
    std::string name = "." + path.filename().string() + std::string(kPartMarker) +
                       std::to_string(::getpid()) + "-" + std::to_string(g_temporaryCounter++) +
                       std::string(kPartSuffix);
    return (path.parent_path() / name).string();
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writer's process id in the name of one of our part files, or 0 when the
// name is not one of ours.
pid_t PartFileWriter(std::string_view name) {
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kPartSuffix))
        return 0;
    name.remove_suffix(kPartSuffix.size());
    const std::size_t marker = name.rfind(kPartMarker);
    if (marker == 0 || marker == std::string_view::npos) // ".kelsit-PID-N.part" names no export
        return 0;
    const std::string_view writer = name.substr(marker + kPartMarker.size());
    const std::size_t dash = writer.find('-');
    if (dash == std::string_view::npos || !AllDigits(writer.substr(0, dash)) ||
        !AllDigits(writer.substr(dash + 1)))
        return 0;
    long pid = 0;
    const auto [end, error] = std::from_chars(writer.data(), writer.data() + dash, pid);
    if (error != std::errc() || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessExists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes one part file, only while it is the regular file no process holds.
bool RemoveIfAbandoned(int folderFd, const char* name) {
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat named {};
    // The writer's flock is held for as long as it writes; a process of another
    // pid namespace or machine sharing the folder is seen only through it.
    bool removed = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                   ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                   ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                   named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    removed = removed && ::unlinkat(folderFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

ExportFile::~ExportFile() {
    Discard();
}

bool ExportFile::Create(const std::string& finalPath) {
    Discard();
    m_finalPath = finalPath;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryName(finalPath);
        // O_EXCL: a name someone else holds (or a link planted under it) is never opened.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_temporaryPath = candidate;
        m_pending = true;
        // A new file nobody else has open: the lock is ours at once.
        const int writeFd = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
        m_holdFd = fd;
        if (writeFd < 0) {
            Discard();
            return false;
        }
        return m_out.Adopt(writeFd, m_temporaryPath);
    }
    return false;
}

bool ExportFile::Complete() {
    if (!m_pending)
        return false;
    const bool written = !m_out.IsOpen() || m_out.Close();
    // The descriptor reaches the file the writers wrote, whatever took its name since.
    if (!written || !SyncDescriptor(m_holdFd)) {
        Discard();
        return false;
    }
    return true;
}

bool ExportFile::Place() {
    if (!m_pending)
        return false;
    // rename() replaces a link under the final name, never the file it points at.
    if (std::rename(m_temporaryPath.c_str(), m_finalPath.c_str()) != 0) {
        Discard();
        return false;
    }
    m_pending = false;
    ReleaseHold();
    return SyncParentFolder(m_finalPath);
}

void ExportFile::Discard() {
    const int failure = errno; // the reason a caller reports, not that of the clean-up
    if (m_out.IsOpen())
        m_out.Close();
    if (m_pending)
        ::unlink(m_temporaryPath.c_str());
    m_pending = false;
    ReleaseHold();
    errno = failure;
}

void ExportFile::ReleaseHold() {
    if (m_holdFd >= 0)
        ::close(m_holdFd);
    m_holdFd = -1;
}

std::size_t RemoveAbandonedPartFiles(const std::string& folder) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return 0;
    std::size_t removed = 0;
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t writer = PartFileWriter(entry->d_name);
        // A live process (or one that took a dead writer's id) may still be writing.
        if (writer == 0 || ProcessExists(writer))
            continue;
        if (RemoveIfAbandoned(folderFd, entry->d_name))
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace kelsit
