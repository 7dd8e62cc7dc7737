/*
 * Deletes a source file after copying, but only while a fresh look at it matches the snapshot
 * taken before the copy.
 */
#include "logger/SourceDeletion.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kelsit {

std::optional<SourceSnapshot> TakeSourceSnapshot(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return SourceSnapshot{info.st_dev,  info.st_ino,         S_ISREG(info.st_mode),
                          info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

SourceDeletion DeleteCopiedSource(const std::string& source, const std::optional<SourceSnapshot>& copied,
                                  const std::string& storedCopy) {
    std::error_code error;
    // Compares the files the paths lead to, not their spelling. On an error it gives false, and
    // the snapshot comparison below decides.
    if (!storedCopy.empty() && std::filesystem::equivalent(source, storedCopy, error))
        return {SourceDeletionResult::IsStoredCopy};
    // One that changed since it was copied would lose what the copy lacks.
    const std::optional<SourceSnapshot> now = TakeSourceSnapshot(source);
    // A snapshot missing on either side counts as a change, so the source is kept.
    if (!copied || !now || !(*now == *copied))
        return {SourceDeletionResult::ChangedSinceCopy};
    if (::unlink(source.c_str()) != 0)
        return {SourceDeletionResult::Failed, errno};
    return {SourceDeletionResult::Deleted};
}

} // namespace kelsit
