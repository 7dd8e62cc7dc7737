/*
 * Copies a chosen list of files one after another on a joinable thread and keeps a result for
 * each. Start refuses a destination on the logger, prepares one pending result per source and
 * launches Run, which passes each file to ExtractOne and stores what it returns. Unlike a stop, a
 * failed file does not end the run. Progress and results are shared under m_mutex, while the
 * request is left alone until the thread has been joined.
 */
#include "jobs/SelectionExtraction.h"
#include "jobs/StoreWithRetries.h"
#include "logger/LoggerPaths.h"
#include "logger/SourceDeletion.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {
namespace {

// A file that cannot be examined counts as 0 bytes; the error itself shows up when the file is
// converted.
std::uint64_t SizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

} // namespace

bool OffersSourceDeletion(const SelectionSources& sources) {
    return sources.fromLogger > 0;
}

// One file from elsewhere rules out deletion for the whole selection: with 3 from the logger and 1
// from elsewhere the option is offered, yet this gives false even when confirmed.
bool DeletesSources(const SelectionSources& sources, bool confirmed) {
    return confirmed && OffersSourceDeletion(sources) && sources.elsewhere == 0;
}

bool DestinationOnLogger(const SelectionRequest& request) {
    return !request.loggerRoot.empty() && LiesOnLoggerDrive(request.destination, request.loggerRoot);
}

SelectionExtraction::SelectionExtraction(CountingConverter converter, std::chrono::milliseconds retryPause)
    : m_converter(std::move(converter)), m_retryPause(retryPause) {}

SelectionExtraction::SelectionExtraction(Converter converter, std::chrono::milliseconds retryPause)
    : SelectionExtraction(
          [converter = std::move(converter)](const std::string& source, const std::string& destination,
                                             int convert, NameStampZone nameStamps, std::string& storedCopy,
                                             std::atomic<std::uint64_t>*, std::stop_token) {
              return converter(source, destination, convert, nameStamps, storedCopy);
          },
          retryPause) {}

// The thread works on this object, and destroying a joinable std::thread ends the program, so it
// is joined first. RequestStop lets the conversion in hand finish, so this may block for that
// long.
SelectionExtraction::~SelectionExtraction() {
    RequestStop();
    Wait();
}

SelectionStart SelectionExtraction::Start(SelectionRequest request) {
    // Copies stored on the logger are not where they are looked for, and a
    // deleted source would leave its only copy there.
    if (DestinationOnLogger(request))
        return SelectionStart::DestinationOnLogger;
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable() && !m_progress.finished)
        return SelectionStart::Busy;
    // A finished thread stays joinable until joined, and assigning over it would end the program.
    // Joining with m_mutex held cannot deadlock, because Run sets finished during its last hold of
    // that mutex.
    if (m_thread.joinable())
        m_thread.join();
    m_request = std::move(request);
    m_stopEvent.Reset();
    m_stopNow = std::stop_source();
    m_progress = {};
    m_progress.fileCount = m_request.sources.size();
    m_results.clear();
    // Results keep the order and number of the sources from the start, so Run can write by index,
    // and files not reached because of a stop remain listed as pending.
    for (const std::string& source : m_request.sources) {
        SelectionFileResult pending;
        pending.source = source;
        m_results.push_back(pending);
        m_progress.bytesTotal += SizeOf(source);
    }
    m_thread = std::thread(&SelectionExtraction::Run, this);
    return SelectionStart::Started;
}

void SelectionExtraction::RequestStop() {
    m_stopEvent.Set();
}

void SelectionExtraction::RequestStopNow() {
    m_stopNow.request_stop();
    m_stopEvent.Set(); // also ends a pause between attempts
}

SelectionProgress SelectionExtraction::Poll() const {
    std::lock_guard lock(m_mutex);
    SelectionProgress progress = m_progress;
    if (!progress.currentFile.empty())
        progress.currentFileBytes = m_fileBytesCopied.load(std::memory_order_relaxed);
    return progress;
}

std::vector<SelectionFileResult> SelectionExtraction::Results() const {
    std::lock_guard lock(m_mutex);
    return m_results;
}

void SelectionExtraction::Wait() {
    // Taken without m_mutex, which Run needs in order to finish: holding it here would block both
    // threads.
    if (m_thread.joinable())
        m_thread.join();
}

bool SelectionExtraction::StopRequested() const {
    return m_stopEvent.IsSet();
}

void SelectionExtraction::Run() {
    for (std::size_t i = 0; i < m_request.sources.size() && !StopRequested(); ++i) {
        const std::string& source = m_request.sources[i];
        // Measured before the conversion, since afterwards the source may have been deleted and
        // would count as 0.
        const std::uint64_t size = SizeOf(source);
        {
            std::lock_guard lock(m_mutex);
            m_progress.fileNumber = i + 1;
            m_progress.currentFile = source;
            m_fileBytesCopied.store(0, std::memory_order_relaxed);
        }
        SelectionFileResult result = ExtractOne(source);
        // Result, total and counter change under one lock so that Poll does not count a file
        // twice: 100 bytes done and 50 in hand become 150 and 0 in one step. A failed file adds
        // its size as well.
        std::lock_guard lock(m_mutex);
        m_results[i] = std::move(result);
        m_progress.bytesDone += size;
        m_fileBytesCopied.store(0, std::memory_order_relaxed);
    }
    std::lock_guard lock(m_mutex);
    m_progress.currentFile.clear();
    m_progress.finished = true;
}

SelectionFileResult SelectionExtraction::ExtractOne(const std::string& source) {
    SelectionFileResult result;
    result.source = source;
    std::string stored;
    const StoreAttempts attempts = StoreWithRetries(
        source,
        [&] {
            // A path left by a failed attempt must not be taken for the copy made by the next one.
            stored.clear();
            m_fileBytesCopied.store(0, std::memory_order_relaxed);
            return m_converter(source, m_request.destination, m_request.convert ? 1 : 0, m_request.nameStamps,
                               stored, &m_fileBytesCopied, m_stopNow.get_token());
        },
        PauseUnlessStopped(m_stopEvent, m_retryPause));
    result.lastResult = attempts.lastResult;
    if (!attempts.stored) {
        result.outcome =
            attempts.lastResult == kConversionStopped ? FileOutcome::CutShort : FileOutcome::Failed;
        return result;
    }
    result.storedCopy = stored;
    result.outcome = FileOutcome::Stored;
    // The converter's zero means the copy is complete and on stable storage:
    // only now may the logger's file go.
    // A program being ended leaves the sources as they are.
    if (m_request.deleteSources && !m_stopNow.stop_requested()) {
        // The stored path goes along so that a source which is itself the stored copy is
        // recognised; it then stays plain Stored. A source that changed or could not be deleted
        // becomes StoredKept, with the error beside it.
        const SourceDeletion deletion = DeleteCopiedSource(source, attempts.copied, stored);
        if (deletion.result == SourceDeletionResult::Deleted)
            result.outcome = FileOutcome::StoredDeleted;
        else if (deletion.result != SourceDeletionResult::IsStoredCopy) {
            result.outcome = FileOutcome::StoredKept;
            result.deleteError = deletion.error;
        }
    }
    return result;
}

} // namespace kelsit
