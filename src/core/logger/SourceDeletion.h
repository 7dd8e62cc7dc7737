#pragma once
// The one rule for taking a data file off the logger once it is stored: only
// after its copy succeeded, only while it is still what was copied, never when
// it is the stored copy itself.

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

namespace kelsit {

// What a source looked like when it was copied.
struct SourceSnapshot {
    dev_t device;
    ino_t inode;
    bool regular;
    off_t size;
    time_t modifiedSeconds;
    long modifiedNanoseconds;
    bool operator==(const SourceSnapshot&) const = default;
};

// Empty when the source cannot be looked at.
std::optional<SourceSnapshot> TakeSourceSnapshot(const std::string& path);

enum class SourceDeletionResult {
    Deleted,
    IsStoredCopy,     // converted into its own folder: the source is the copy
    ChangedSinceCopy, // appended to (or replaced) after it was copied
    Failed,           // the delete itself failed; see error
};

struct SourceDeletion {
    SourceDeletionResult result;
    int error = 0; // errno of a failed delete
};

// Call only once the conversion reported success, which means the copy is
// complete and durable. copied: the snapshot taken before that conversion;
// storedCopy: the stored copy's path, or empty when not known.
SourceDeletion DeleteCopiedSource(const std::string& source, const std::optional<SourceSnapshot>& copied,
                                  const std::string& storedCopy);

} // namespace kelsit
