#include "io/SmallFileWrite.h"

#include "io/Descriptor.h"
#include "io/FileSync.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {
namespace {

SmallFileWriteResult Failure(SmallFileWrite outcome, int error) {
    SmallFileWriteResult result;
    result.outcome = outcome;
    result.error = error;
    return result;
}

SmallFileWriteResult Refusal(const std::string& path, EntryKind kind) {
    SmallFileWriteResult result;
    result.outcome = SmallFileWrite::InTheWay;
    result.inTheWay = path;
    result.inTheWayKind = kind;
    return result;
}

// The folder without trailing separators: "schedule/" would follow a link named schedule.
std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? "." : folder;
}

// What went wrong with an open that failed: something in the way, or errno's reason.
SmallFileWriteResult FailedOpen(const std::string& path, EntryKind expected, int error) {
    const std::optional<EntryKind> kind = KindOfEntry(path);
    if (kind && *kind != expected)
        return Refusal(path, *kind);
    return Failure(SmallFileWrite::CannotOpen, error);
}

// Writes bytes from where a fresh descriptor stands, the file's start, taking
// short writes and signals in its stride; how many reached the file, with
// error set when not all did.
std::size_t WriteFromStart(int fd, std::span<const std::uint8_t> bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// A write that did not finish. A file it made itself goes again, while the name
// still holds that file: a new file is never left empty or partial.
SmallFileWriteResult Unfinished(int folderFd, const std::string& name, const struct stat& file, bool made,
                                SmallFileWriteResult result) {
    struct stat named {};
    if (made && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == file.st_dev && named.st_ino == file.st_ino &&
        ::unlinkat(folderFd, name.c_str(), 0) == 0)
        result.unchanged = true;
    return result;
}

} // namespace

SmallFileWriteResult WriteSmallFileDurably(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string folderPath = FolderOf(path);
    const std::string name = std::filesystem::path(path).filename().string();
    Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0)
        return FailedOpen(folderPath, EntryKind::Folder, errno);

    // Looked at before opening, so a device is never opened at all.
    struct stat info {};
    const bool exists = ::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && KindOf(info) != EntryKind::RegularFile)
        return Refusal(path, KindOf(info));
    // Never truncated: the old bytes stay until the new ones are written over them.
    const int create = exists ? 0 : O_CREAT | O_EXCL;
    Descriptor file(::openat(folder.Get(), name.c_str(),
                             O_WRONLY | create | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        const int error = errno;
        if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            KindOf(info) != EntryKind::RegularFile)
            return Refusal(path, KindOf(info)); // put there since we looked
        return Failure(SmallFileWrite::CannotOpen, error);
    }
    if (::fstat(file.Get(), &info) != 0)
        return Failure(SmallFileWrite::CannotOpen, errno);
    if (KindOf(info) != EntryKind::RegularFile)
        return Refusal(path, KindOf(info));
    const bool made = !exists;
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Unfinished(folder.Get(), name, info, made, Failure(SmallFileWrite::CannotOpen, errno));

    // One write over the old bytes: the file keeps its blocks, so a drive full
    // of recordings still takes it. The first failure ends the write.
    int error = 0;
    const std::size_t written = WriteFromStart(file.Get(), bytes, error);
    if (written < bytes.size()) {
        SmallFileWriteResult failed = Failure(SmallFileWrite::WriteFailed, error);
        failed.unchanged = written == 0;
        return Unfinished(folder.Get(), name, info, made, failed);
    }
    // A longer old file's tail goes only after the new bytes are in place.
    if (info.st_size > static_cast<off_t>(bytes.size()) &&
        ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0)
        return Failure(SmallFileWrite::WriteFailed, errno);
    if (!SyncDescriptor(file.Get()) || !file.Close())
        return Unfinished(folder.Get(), name, info, made, Failure(SmallFileWrite::WriteFailed, errno));
    if (!SyncDescriptor(folder.Get()))
        return Failure(SmallFileWrite::WriteFailed, errno);
    return {};
}

std::string DescribeSmallFileWrite(const SmallFileWriteResult& result, const std::string& path) {
    switch (result.outcome) {
    case SmallFileWrite::Written:
        return "wrote '" + path + "'";
    case SmallFileWrite::CannotOpen:
        return "cannot open '" + path + "': " + std::strerror(result.error);
    case SmallFileWrite::InTheWay:
        return "'" + result.inTheWay + "' is " + EntryKindText(result.inTheWayKind) + ", not a " +
               (result.inTheWay == path ? "regular file" : "folder") + ": nothing written";
    case SmallFileWrite::WriteFailed:
        return "cannot write '" + path + "': " + std::strerror(result.error) +
               (result.unchanged ? "; nothing written" : "; the file may be incomplete");
    }
    return {};
}

} // namespace kelsit
