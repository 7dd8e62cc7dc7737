#include "io/FileCopy.h"

#include "io/FileSync.h"
#include "io/RegularFile.h"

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
        m_fd = -1;
        return fd >= 0 && ::close(fd) == 0;
    }

  private:
    int m_fd;
};

} // namespace

CopyOutcome CopyWholeFile(const std::string& from, const std::string& to, CopyFailure* failure) {
    // Notes the file at fault and errno as the failing call left it.
    auto fail = [failure](const std::string& path, int errnum) {
        if (failure)
            *failure = {path, errnum};
        return false;
    };
    int fd = -1;
    switch (OpenRegularFileForReading(from, fd)) {
    case RegularOpenOutcome::Opened:
        break;
    case RegularOpenOutcome::NotRegularFile:
        fail(from, 0);
        return CopyOutcome::SourceNotRegularFile;
    case RegularOpenOutcome::CannotOpen:
        fail(from, errno);
        return CopyOutcome::Failed;
    }
    Descriptor source(fd);
    // Replacing the target must never remove the source itself.
    struct stat sourceStat {};
    struct stat targetStat {};
    if (::fstat(source.Get(), &sourceStat) != 0) {
        fail(from, errno);
        return CopyOutcome::Failed;
    }
    if (::lstat(to.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
        targetStat.st_ino == sourceStat.st_ino) {
        fail(to, 0);
        return CopyOutcome::Failed;
    }
    Descriptor target(CreateRegularFile(to));
    if (target.Get() < 0) {
        fail(to, errno);
        return CopyOutcome::Failed;
    }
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
        if (static_cast<std::size_t>(got) < kPieceSize)
            break;
    }
    if (!target.Close() && ok)
        ok = fail(to, errno);
    if (!ok)
        ::unlink(to.c_str());
    return ok ? CopyOutcome::Copied : CopyOutcome::Failed;
}

bool SameFileContents(const std::string& a, const std::string& b) {
    int firstFd = -1;
    int secondFd = -1;
    OpenRegularFileForReading(a, firstFd);
    OpenRegularFileForReading(b, secondFd);
    Descriptor first(firstFd);
    Descriptor second(secondFd);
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
        if (firstGot < 0 || firstGot != secondGot ||
            std::memcmp(firstPiece.get(), secondPiece.get(), static_cast<std::size_t>(firstGot)) != 0)
            return false;
        if (static_cast<std::size_t>(firstGot) < kPieceSize)
            return true;
    }
}

} // namespace kelsit
