#include "io/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {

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
