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

} // namespace

SmallFileWriteResult WriteSmallFileDurably(const std::string& path,
                                           std::initializer_list<std::span<const std::uint8_t>> pieces) {
    const std::string folderPath = FolderOf(path);
    const std::string name = std::filesystem::path(path).filename().string();
    Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0)
        return FailedOpen(folderPath, EntryKind::Folder, errno);

    // Looked at before opening, so a device is never opened at all.
    struct stat info {};
    if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        KindOf(info) != EntryKind::RegularFile)
        return Refusal(path, KindOf(info));
    // Not truncated on opening: only once it is known to be a plain file.
    Descriptor file(::openat(folder.Get(), name.c_str(),
                             O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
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
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(file.Get(), 0) != 0)
        return Failure(SmallFileWrite::CannotOpen, errno);

    errno = 0;
    bool ok = true;
    for (std::span<const std::uint8_t> piece : pieces)
        ok = WriteAll(file.Get(), piece.data(), piece.size()) && ok;
    ok = SyncDescriptor(file.Get()) && ok;
    int error = ok ? 0 : errno;
    ok = file.Close() && ok;
    ok = ok && SyncDescriptor(folder.Get());
    if (!ok)
        return Failure(SmallFileWrite::WriteFailed, error != 0 ? error : errno);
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
        return "cannot write '" + path + "': " + std::strerror(result.error) + "; the file may be incomplete";
    }
    return {};
}

} // namespace kelsit
