#include "jobs/SelectionExtraction.h"
#include "logger/SourceDeletion.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kelsit {
namespace {

constexpr int kAttempts = 3;

std::uint64_t SizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

} // namespace

SelectionExtraction::SelectionExtraction(Converter converter, std::chrono::milliseconds retryPause)
    : m_converter(std::move(converter)), m_retryPause(retryPause) {}

SelectionExtraction::~SelectionExtraction() {
    RequestStop();
    Wait();
}

bool SelectionExtraction::Start(SelectionRequest request) {
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable() && !m_progress.finished)
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_request = std::move(request);
    m_stop = false;
    m_progress = {};
    m_progress.fileCount = m_request.sources.size();
    m_results.clear();
    for (const std::string& source : m_request.sources) {
        SelectionFileResult pending;
        pending.source = source;
        m_results.push_back(pending);
        m_progress.bytesTotal += SizeOf(source);
    }
    m_thread = std::thread(&SelectionExtraction::Run, this);
    return true;
}

void SelectionExtraction::RequestStop() {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_wake.notify_all();
}

SelectionProgress SelectionExtraction::Poll() const {
    std::lock_guard lock(m_mutex);
    return m_progress;
}

std::vector<SelectionFileResult> SelectionExtraction::Results() const {
    std::lock_guard lock(m_mutex);
    return m_results;
}

void SelectionExtraction::Wait() {
    if (m_thread.joinable())
        m_thread.join();
}

bool SelectionExtraction::StopRequested() const {
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void SelectionExtraction::Run() {
    for (std::size_t i = 0; i < m_request.sources.size() && !StopRequested(); ++i) {
        const std::string& source = m_request.sources[i];
        const std::uint64_t size = SizeOf(source);
        {
            std::lock_guard lock(m_mutex);
            m_progress.fileNumber = i + 1;
            m_progress.currentFile = source;
        }
        SelectionFileResult result = ExtractOne(source);
        std::lock_guard lock(m_mutex);
        m_results[i] = std::move(result);
        m_progress.bytesDone += size;
    }
    std::lock_guard lock(m_mutex);
    m_progress.currentFile.clear();
    m_progress.finished = true;
}

SelectionFileResult SelectionExtraction::ExtractOne(const std::string& source) {
    SelectionFileResult result;
    result.source = source;
    result.outcome = FileOutcome::Failed;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, m_retryPause, [this] { return m_stop; }))
                return result;
        }
        std::string stored;
        const std::optional<SourceSnapshot> copied = TakeSourceSnapshot(source);
        result.lastResult = m_converter(source, m_request.destination, m_request.convert ? 1 : 0,
                                        m_request.nameStamps, stored);
        if (result.lastResult != kConversionOk)
            continue;
        result.storedCopy = stored;
        result.outcome = FileOutcome::Stored;
        // The converter's zero means the copy is complete and on stable storage:
        // only now may the logger's file go.
        if (m_request.deleteSources) {
            const SourceDeletion deletion = DeleteCopiedSource(source, copied, stored);
            if (deletion.result == SourceDeletionResult::Deleted)
                result.outcome = FileOutcome::StoredDeleted;
            else if (deletion.result != SourceDeletionResult::IsStoredCopy) {
                result.outcome = FileOutcome::StoredKept;
                result.deleteError = deletion.error;
            }
        }
        return result;
    }
    return result;
}

} // namespace kelsit
