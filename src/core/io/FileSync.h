#pragma once
// Making written files durable: users unplug the logger, or delete the logger's
// only copy, right after we report success.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <sys/types.h>

namespace kelsit {

// fsync of an open descriptor, retried on EINTR.
bool SyncDescriptor(int fd);

// fsync of the file at path (opened read-only for the purpose).
bool SyncFile(const std::string& path);

// Starts writing the file's cached pages out to its device and returns at
// once, so that a later SyncFile has less left to wait for (most on slow USB
// sticks and spinning disks). Best effort: false when the file cannot be opened
// or the file system cannot start the write-out, which changes nothing else.
bool StartWriteOut(const std::string& path);

// fsync of the folder that holds path, so a create or rename in it is durable.
bool SyncParentFolder(const std::string& path);

// Creates folder and its missing parents. Each folder made is flushed into its
// parent, so copies stored in it cannot vanish with it in a power cut once the
// logger's files are gone. False, with errno set, when it cannot be made or is
// not a folder.
bool CreateFoldersDurably(const std::string& folder);

// Writes all bytes to fd, retrying short writes and EINTR. False on any error.
bool WriteAll(int fd, const void* data, std::size_t size);

// Reads up to size bytes, retrying short reads and EINTR; fewer only at the end
// of the file. -1 on error.
ssize_t ReadFull(int fd, void* data, std::size_t size);

enum class SmallFileWrite { Written, CannotOpen, WriteFailed };

// Creates or truncates path and writes the pieces in order, one write each, then
// flushes the file and its folder: the user unplugs the logger as soon as we
// report success.
SmallFileWrite WriteSmallFileDurably(const std::string& path,
                                     std::initializer_list<std::span<const std::uint8_t>> pieces);

} // namespace kelsit
