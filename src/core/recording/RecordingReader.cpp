/*
 * Reads a recording for a visitor chosen at run time and puts the result of a read into words.
 * ReadRecording runs the record walk on the visitor interface, so each record arrives by a virtual
 * call.
 */
#include "recording/RecordingReader.h"

#include "recording/RecordWalk.h"

#include <cstring>

namespace kelsit {

RecordingRead ReadRecording(const std::string& path, RecordingVisitor& visitor, const ReadOptions& options) {
    return detail::WalkRecording(path, visitor, options);
}

std::string DescribeRead(const RecordingRead& read) {
    switch (read.outcome) {
    case ReadOutcome::Complete:
        return {};
    // The walk fills stop whenever it sets this outcome or ReadError, which is what allows the
    // dereference; a stopped read has none and reports bytesRead.
    case ReadOutcome::Damaged:
        return "damaged at byte " + std::to_string(read.stop->offset) + ": " + read.stop->reason;
    case ReadOutcome::ReadError:
        return "read error at byte " + std::to_string(read.stop->offset);
    case ReadOutcome::Stopped:
        return "stopped at byte " + std::to_string(read.bytesRead);
    case ReadOutcome::CannotOpen:
        return std::string("cannot open: ") + std::strerror(read.systemError);
    case ReadOutcome::NotRegularFile:
        return "not a regular file";
    }
    return {};
}

} // namespace kelsit
