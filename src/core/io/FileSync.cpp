/*
 * Wraps the system calls for flushing, folder creation and whole reads and writes so that callers
 * get one plain result for each. A file's own fsync does not cover its name in the folder, so the
 * code that creates folders or small files also flushes the parent. The read and write loops carry
 * on after signals and partial transfers.
 */
#include "io/FileSync.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {

bool SyncDescriptor(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

static bool SyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = SyncDescriptor(fd);
    // close stands first so that it runs even when the fsync failed; otherwise the descriptor
    // would leak.
    return ::close(fd) == 0 && ok;
}

bool SyncFile(const std::string& path) {
    return SyncPath(path, O_RDONLY);
}

bool StartWriteOut(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Offset 0 with length 0 covers the file to its end. This flag only starts the writing and
    // flushes no metadata, so it does not replace SyncFile.
    const bool started = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
    ::close(fd);
    return started;
}

bool SyncParentFolder(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "a.txt" has no parent part and lies in the current folder.
    if (parent.empty())
        parent = ".";
    return SyncPath(parent.string(), O_RDONLY | O_DIRECTORY);
}

bool CreateFoldersDurably(const std::string& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : std::filesystem::path(folder)) {
        made /= part;
        // The root always exists, and a trailing slash as in "a/b/" yields an empty last part.
        if (part.empty() || part == "/")
            continue;
        if (::mkdir(made.c_str(), 0777) == 0) {
            if (!SyncParentFolder(made.string()))
                return false;
        } else if (errno != EEXIST) {
            // EEXIST is accepted here even if a file has the name: in mid-path the next mkdir then
            // fails, and at the end the S_ISDIR test below catches it.
            return false;
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as an error, since retrying it could loop forever.
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

ssize_t ReadFull(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of file: the count so far is returned, so 0 means nothing was left to read.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

SmallFileWrite WriteSmallFileDurably(const std::string& path,
                                     std::initializer_list<std::span<const std::uint8_t>> pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return SmallFileWrite::CannotOpen;
    bool ok = true;
    for (std::span<const std::uint8_t> piece : pieces)
        ok = WriteAll(fd, piece.data(), piece.size()) && ok;
    ok = SyncDescriptor(fd) && ok;
    ok = ::close(fd) == 0 && ok;
    // The folder is flushed only once the contents are written, synced and closed without error.
    ok = ok && SyncParentFolder(path);
    return ok ? SmallFileWrite::Written : SmallFileWrite::WriteFailed;
}

} // namespace kelsit
