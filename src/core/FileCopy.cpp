/*
 * Copies a file or compares two, in pieces of 256 KiB. Both functions hold their files in
 * Descriptor, which closes them on every return path, and read through ReadFull, whose promise
 * that a short piece means the end of the file is what stops their loops.
 */
#include "FileCopy.h"

#include "FileSync.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {
namespace {

constexpr std::size_t kPieceSize = 256 * 1024;

class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        // Forget the number before closing, so the destructor cannot close it again after another
        // thread has been given the same one.
        m_fd = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

  private:
    int m_fd;
};

// Reads up to size bytes, fewer only at the end of the file; -1 on error.
ssize_t ReadFull(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    // A single read may return less than asked before the end, which the callers would mistake for
    // the last piece.
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

bool CopyWholeFile(const std::string& from, const std::string& to, CopyFailure* failure) {
    // Notes the file at fault and errno as the failing call left it.
    auto fail = [failure](const std::string& path, int errnum) {
        if (failure)
            *failure = {path, errnum};
        return false;
    };
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0)
        return fail(from, errno);
    // Emptying the target must never empty the source itself.
    struct stat sourceStat {};
    struct stat targetStat {};
    if (::fstat(source.Get(), &sourceStat) != 0)
        return fail(from, errno);
    // Device and inode also match through a hard or symbolic link. A failed stat, as for a target
    // that does not exist yet, skips the check; errno 0 marks a refusal that no system call
    // caused.
    if (::stat(to.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
        targetStat.st_ino == sourceStat.st_ino)
        return fail(to, 0);
    // Truncates an existing target, so its old contents are lost from here on, even if the copy
    // fails later.
    Descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (target.Get() < 0)
        return fail(to, errno);
    std::unique_ptr<char[]> piece(new char[kPieceSize]);
    bool ok = true;
    for (;;) {
        const ssize_t got = ReadFull(source.Get(), piece.get(), kPieceSize);
        if (got < 0) {
            ok = fail(from, errno);
            break;
        }
        if (!WriteAll(target.Get(), piece.get(), static_cast<std::size_t>(got))) {
            ok = fail(to, errno);
            break;
        }
        // A file of 524288 bytes takes three rounds, of 262144, 262144 and 0 bytes; the empty one
        // ends the loop.
        if (static_cast<std::size_t>(got) < kPieceSize)
            break;
    }
    // A delayed write error may show up only at close. The target is closed in either case, but an
    // earlier failure keeps its own note.
    if (!target.Close() && ok)
        ok = fail(to, errno);
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

// False means different or unreadable; only true is a definite answer.
bool SameFileContents(const std::string& a, const std::string& b) {
    Descriptor first(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
    Descriptor second(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    if (first.Get() < 0 || second.Get() < 0)
        return false;
    struct stat firstStat {};
    struct stat secondStat {};
    if (::fstat(first.Get(), &firstStat) != 0 || ::fstat(second.Get(), &secondStat) != 0 ||
        firstStat.st_size != secondStat.st_size)
        return false;
    std::unique_ptr<char[]> firstPiece(new char[kPieceSize]);
    std::unique_ptr<char[]> secondPiece(new char[kPieceSize]);
    for (;;) {
        const ssize_t firstGot = ReadFull(first.Get(), firstPiece.get(), kPieceSize);
        const ssize_t secondGot = ReadFull(second.Get(), secondPiece.get(), kPieceSize);
        // The test for a negative count must come first: two failed reads compare equal, and -1 as
        // a size would be huge.
        if (firstGot < 0 || firstGot != secondGot ||
            std::memcmp(firstPiece.get(), secondPiece.get(), static_cast<std::size_t>(firstGot)) != 0)
            return false;
        if (static_cast<std::size_t>(firstGot) < kPieceSize)
            return true;
    }
}

} // namespace kelsit
