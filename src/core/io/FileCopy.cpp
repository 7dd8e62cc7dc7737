/*
 * Moves file bytes through heap buffers of one fixed size, either into a new file or side by side
 * with a second file to compare them. Both loops read with ReadFull, which returns less than a
 * full piece only at the end of a file, so a short piece is what ends them. Copying compares the
 * identity of the two names before it creates the target, because creating removes whatever the
 * target name held.
 */
#include "io/FileCopy.h"

#include "io/Descriptor.h"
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

} // namespace

CopyOutcome CopyWholeFile(const std::string& from, const std::string& to, CopyFailure* failure,
                          std::atomic<std::uint64_t>* copied, std::stop_token stop) {
    // Notes the file at fault and errno as the failing call left it.
    auto fail = [failure](const std::string& path, int errnum) {
        if (failure)
            *failure = {path, errnum};
        // Constantly false, so the loop below can note the error and clear ok in one assignment.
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
    // lstat looks at the name itself: a hard link to the source shares its device and inode and is
    // refused, while a symbolic link to the source has an inode of its own and is simply replaced.
    // When nothing has the name, lstat fails and the copy goes on.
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
    bool stopped = false;
    std::uint64_t total = 0;
    if (copied)
        copied->store(0, std::memory_order_relaxed);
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
        total += static_cast<std::uint64_t>(got);
        if (copied)
            copied->store(total, std::memory_order_relaxed);
        // A 600 KiB file comes as pieces of 256, 256 and 88 KiB, and the 88 ends the loop. An
        // exact multiple of the piece size takes one more read, of 0 bytes. The stop check comes
        // after this one, so a stop requested during the last short piece still gives Copied.
        if (static_cast<std::size_t>(got) < kPieceSize)
            break;
        if (stop.stop_requested()) {
            stopped = true;
            break;
        }
    }
    // Closed after a failed piece too, but then the first failure's path and errno are kept.
    if (!target.Close() && ok)
        ok = fail(to, errno);
    if (!ok || stopped)
        ::unlink(to.c_str());
    if (!ok)
        return CopyOutcome::Failed;
    return stopped ? CopyOutcome::Stopped : CopyOutcome::Copied;
}

bool SameFileContents(const std::string& a, const std::string& b) {
    int firstFd = -1;
    int secondFd = -1;
    // The outcomes can be ignored: any result but Opened leaves the descriptor at -1, which is
    // tested below.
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
        // The test for a negative count comes first, so -1 never reaches memcmp as a huge length.
        if (firstGot < 0 || firstGot != secondGot ||
            std::memcmp(firstPiece.get(), secondPiece.get(), static_cast<std::size_t>(firstGot)) != 0)
            return false;
        // Two empty files end here with 0 bytes each and count as equal.
        if (static_cast<std::size_t>(firstGot) < kPieceSize)
            return true;
    }
}

} // namespace kelsit
