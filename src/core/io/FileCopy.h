#pragma once
// Whole-file copy and comparison, in fixed-size pieces so memory never grows
// with the file.

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>

namespace kelsit {

enum class CopyOutcome { Copied, SourceNotRegularFile, Failed, Stopped };

// Which file a failed copy could not read or write, and the system's reason
// (errnum 0: both paths name the same file).
struct CopyFailure {
    std::string path;
    int errnum = 0;
};

// Copies the regular file `from` to a new regular file `to`; whatever held
// `to` (a file, a link) is replaced, never written through. Failed on any
// read, write or close error, or when both name the same file; a partly
// written `to` is removed. On failure, failure (when given) says which file
// and why. copied (when given) holds the bytes written so far, updated after
// each piece, so another thread can show progress within a large file. A stop
// requested through `stop` is seen between two pieces: Stopped, and the partly
// written `to` is removed.
CopyOutcome CopyWholeFile(const std::string& from, const std::string& to, CopyFailure* failure = nullptr,
                          std::atomic<std::uint64_t>* copied = nullptr, std::stop_token stop = {});

// True when both files can be read whole and hold the same bytes.
bool SameFileContents(const std::string& a, const std::string& b);

} // namespace kelsit
