#include "io/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {

EntryKind KindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode))
        return info.st_nlink > 1 ? EntryKind::HardLink : EntryKind::RegularFile;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(info.st_mode))
        return EntryKind::SymbolicLink;
    if (S_ISFIFO(info.st_mode))
        return EntryKind::Fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return EntryKind::Device;
    if (S_ISSOCK(info.st_mode))
        return EntryKind::Socket;
    return EntryKind::Other;
}

std::optional<EntryKind> KindOfEntry(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return KindOf(info);
}

const char* EntryKindText(EntryKind kind) {
    switch (kind) {
    case EntryKind::RegularFile:
        return "a regular file";
    case EntryKind::Folder:
        return "a folder";
    case EntryKind::SymbolicLink:
        return "a symbolic link";
    case EntryKind::HardLink:
        return "a file with other names (a hard link)";
    case EntryKind::Fifo:
        return "a FIFO";
    case EntryKind::Device:
        return "a device";
    case EntryKind::Socket:
        return "a socket";
    case EntryKind::Other:
        break;
    }
    return "not a regular file";
}

RegularOpenOutcome OpenRegularFileForReading(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RegularOpenOutcome::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        fd = -1;
        return RegularOpenOutcome::CannotOpen;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        fd = -1;
        return RegularOpenOutcome::NotRegularFile;
    }
    // Regular files never block; later reads should simply wait for the disk.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        fd = -1;
        return RegularOpenOutcome::CannotOpen;
    }
    return RegularOpenOutcome::Opened;
}

int CreateRegularFile(const std::string& path) {
    struct stat inTheWay {};
    if (::lstat(path.c_str(), &inTheWay) == 0) {
        // A folder, FIFO or device under the name is never replaced.
        if (!S_ISREG(inTheWay.st_mode) && !S_ISLNK(inTheWay.st_mode)) {
            errno = EEXIST;
            return -1;
        }
        // Unlinked rather than truncated, so a hard link's other name keeps its bytes too.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return -1;
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

} // namespace kelsit
