/*
 * Counts what an extraction run has stored and turns the counts into a progress line, per-file
 * lines and a closing summary. MeasureExtractionScope sets the totals beforehand, RecordAttempt
 * adds to the counts as attempts end, and Finish settles the deletions, the failure and the time,
 * so it must run before Summary. One mutex guards the changing state, because recording and
 * printing happen on different threads.
 */
#include "ExtractProgress.h"

#include "TerminalText.h"
#include "logger/LoggerDataFiles.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace kelsit::cli {
namespace {

std::uint64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// lstat does not follow links, so a symbolic link counts as present even when its target is gone.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ExtractionScope MeasureExtractionScope(const std::string& loggerRoot) {
    // The worker's own walk, so the count matches what it will take.
    ExtractionScope scope;
    for (const std::string& file : ListLoggerDataFiles(loggerRoot).files) {
        ++scope.files;
        scope.bytes += FileSize(file);
    }
    return scope;
}

ExtractProgress::ExtractProgress(ExtractionScope scope, bool convert) : m_scope(scope), m_convert(convert) {}

void ExtractProgress::RecordAttempt(const std::string& source, ConversionResult result,
                                    const std::string& storedCopy) {
    std::lock_guard lock(m_mutex);
    char line[64];
    // A failed attempt leaves a line but no count, since Finish decides whether the run ended on a
    // failure. The small buffer holds just the number; the paths are appended outside it and
    // cannot be cut.
    if (result != kConversionOk) {
        std::snprintf(line, sizeof line, ": attempt failed (%li)\n", static_cast<long>(result));
        m_finishedLines += source + line;
        return;
    }
    ++m_done;
    m_bytesDone += FileSize(storedCopy);
    m_stored.push_back(source);
    std::snprintf(line, sizeof line, "[%d/%d] ", m_done, m_scope.files);
    m_finishedLines += line + source + " -> " + storedCopy + "\n";
}

void ExtractProgress::Finish(bool endedOnFailedFile) {
    std::lock_guard lock(m_mutex);
    m_deleted = 0;
    // A stored source that no longer exists counts as deleted.
    for (const std::string& source : m_stored)
        m_deleted += Exists(source) ? 0 : 1;
    m_failed = endedOnFailedFile ? 1 : 0;
    m_seconds = Seconds();
}

double ExtractProgress::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

std::string ExtractProgress::ProgressLine(const ExtractionProgress& worker) const {
    std::lock_guard lock(m_mutex);
    const double seconds = Seconds();
    // The sum is capped at the measured total, or at the bytes done if those exceed it. With 10 MB
    // measured, 3 MB done and 1 MB in work it gives 4 MB; with 11 MB done it stays at 11.
    const std::uint64_t bytes =
        std::min(m_bytesDone + worker.fileBytesCopied, std::max(m_scope.bytes, m_bytesDone));
    const double rate = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
    char text[96];
    std::snprintf(text, sizeof text, "File %d of %d, %s of %s, %.1f MB/s",
                  std::min(m_done + 1, m_scope.files), m_scope.files, Megabytes(bytes).c_str(),
                  Megabytes(m_scope.bytes).c_str(), rate);
    std::string line = text;
    if (!worker.currentFile.empty())
        line.append("  ").append(TerminalText(BaseName(worker.currentFile)));
    return line;
}

std::string ExtractProgress::TakeFinishedLines() {
    std::lock_guard lock(m_mutex);
    std::string lines;
    // The swap empties the member under the lock, so no line is handed out twice.
    lines.swap(m_finishedLines);
    return lines;
}

std::string ExtractProgress::Summary() const {
    std::lock_guard lock(m_mutex);
    char text[160];
    std::snprintf(
        text, sizeof text,
        "%d of %d recordings copied, %d converted, %d deleted from the logger, %d failed, in %.1f s", m_done,
        m_scope.files, m_convert ? m_done : 0, m_deleted, m_failed, m_seconds);
    return text;
}

} // namespace kelsit::cli
