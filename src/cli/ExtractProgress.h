#pragma once
// What an extraction run has done so far, as kelsit-cli extract reports it: the
// worker thread records each attempt, the main thread prints from snapshots.

#include "convert/ConvertDataFile.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace kelsit::cli {

// The data files a run will take: the logger's data folders and their data files.
struct ExtractionScope {
    int files = 0;
    std::uint64_t bytes = 0;
};
ExtractionScope MeasureExtractionScope(const std::string& loggerRoot);

class ExtractProgress {
  public:
    ExtractProgress(ExtractionScope scope, bool convert);

    // Worker thread: one converter attempt on source ended with result (and
    // the stored copy's path on success).
    void RecordAttempt(const std::string& source, ConversionResult result, const std::string& storedCopy);

    // Main thread, at the end of the run: counts the sources that went and the
    // failed file, if the run ended on one.
    void Finish(bool endedOnFailedFile);

    // The line shown on a terminal while the run lasts (no line end).
    std::string ProgressLine(const std::string& currentFile) const;
    // The lines of files finished since the last call, each with its line end.
    std::string TakeFinishedLines();
    // One line: recordings copied, converted, deleted from the logger, failed, and the time taken.
    std::string Summary() const;

  private:
    double Seconds() const;

    mutable std::mutex m_mutex;
    const ExtractionScope m_scope;
    const bool m_convert;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    int m_done = 0;
    std::uint64_t m_bytesDone = 0;
    std::deque<std::string> m_stored; // sources stored, to count the deleted ones at the end
    std::string m_finishedLines;
    int m_deleted = 0;
    int m_failed = 0;
    double m_seconds = 0;
};

} // namespace kelsit::cli
