/*
 * Copies a logger's data files to a destination on a detached thread, one run at a time. Start
 * marks the run active, fills in its settings and creates the thread; RunExtraction then locks the
 * destination, lets the folder walk hand each file to ExtractFile, flushes the logger's drive if
 * something was removed from it, and marks the end last. The walk goes on or ends by the 1 or 0
 * that ExtractFile returns. Run state is guarded by one mutex, the file in work by another, and
 * the outcome fields are plain members to be read only after the end is marked.
 */
#include "jobs/ExtractionWorker.h"

#include "base/FormatText.h"
#include "io/Console.h"
#include "io/DestinationLock.h"
#include "jobs/StoreWithRetries.h"
#include "logger/LoggerDataFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kelsit {
namespace {

// 128 KiB, far below the usual Linux default of 8 MiB: the converter and the walk run on this
// stack, so large local buffers in them do not fit.
constexpr size_t kWorkerStackSize = 131072;

// Two nice steps up, like a "highest" thread priority; without the privilege
// to raise it the thread simply runs at the normal priority.
void RaiseOwnPriority() {
    // Linux keeps a nice value for each thread, so the thread id limits the change to this one.
    // getpriority may rightly return -1, so errno is cleared first and is what tells a failure.
    pid_t self = ::gettid();
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), nice - 2);
}

// "schedule" and "state" match the data folder pattern too, but the utility
// never creates them and its schedule and calibration tools fail without them.
bool IsLoggerOwnFolder(const std::string& name) {
    return ::strcasecmp(name.c_str(), "schedule") == 0 || ::strcasecmp(name.c_str(), "state") == 0;
}

// Flushes the file system that holds path, so the drive may be unplugged at once.
void SyncFileSystemOf(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

} // namespace

void* ExtractionWorker::WorkerThreadProc(void* argument) {
    // The thread's own reference keeps the state alive after the owner stops waiting.
    std::shared_ptr<ExtractionWorker> worker(
        std::move(*static_cast<std::shared_ptr<ExtractionWorker>*>(argument)));
    // The move above left this heap copy empty, so only the holder allocated by Start is freed
    // here; the reference itself lives on in worker until the thread returns.
    delete static_cast<std::shared_ptr<ExtractionWorker>*>(argument);
    RaiseOwnPriority();
    worker->RunExtraction();
    return nullptr;
}

std::shared_ptr<ExtractionWorker> ExtractionWorker::Create(CountingConverter converter, FolderOpener opener,
                                                           std::chrono::milliseconds retryPause) {
    // The constructor is private, out of reach of make_shared. The object must be owned by a
    // shared_ptr because Start calls shared_from_this.
    return std::shared_ptr<ExtractionWorker>(
        new ExtractionWorker(std::move(converter), std::move(opener), retryPause));
}

std::shared_ptr<ExtractionWorker> ExtractionWorker::Create(Converter converter, FolderOpener opener,
                                                           std::chrono::milliseconds retryPause) {
    // The byte counter and the stop token are dropped here: with such a converter the byte count
    // stays at 0, and RequestStopNow takes effect only once the conversion in hand has returned.
    CountingConverter counting = [converter = std::move(converter)](
                                     const std::string& source, const std::string& destination, int convert,
                                     NameStampZone nameStamps, std::atomic<std::uint64_t>*, std::stop_token) {
        return converter(source, destination, convert, nameStamps);
    };
    return Create(std::move(counting), std::move(opener), retryPause);
}

ExtractionWorker::ExtractionWorker(CountingConverter converter, FolderOpener opener,
                                   std::chrono::milliseconds retryPause)
    : m_converter(std::move(converter)), m_opener(std::move(opener)), m_retryPause(retryPause) {}

ExtractionStart ExtractionWorker::Start(const ExtractionRequest& request) {
    {
        // Marked active before the thread exists, so a second start right after
        // this one is refused even if the new thread has not been scheduled yet.
        std::lock_guard lock(m_stateMutex);
        // Only a running state refuses; a worker that never ran and one that has finished both go
        // on, so the same object can be started again.
        if (m_state == RunState::Running)
            return ExtractionStart::Busy;
        m_state = RunState::Running;
    }
    // Reset only after the busy check, so a refused start cannot wipe out a stop meant for the
    // active run. A stop_source cannot take its request back, hence the new one.
    m_stopEvent.Reset();
    m_stopNow = std::stop_source();
    m_sourceRoot = request.loggerRoot;
    m_destination = request.destination;
    m_convert = request.convert ? 1 : 0;
    m_nameStamps = request.nameStamps;
    m_deleteSource = request.deleteSource;
    m_openDestination = request.openDestination;
    m_error = 0;
    m_errorCode = 0;
    m_errorText.clear();
    m_cutShort.clear();
    m_keptSources = 0;
    m_stopSeen = false;
    SetCurrentFile(std::string());

    pthread_attr_t attributes;
    bool started = false;
    // pthread_create passes one raw pointer, so the thread's reference travels in a heap copy.
    // Once the thread exists the copy belongs to it; if none was created, it is deleted below.
    auto* argument = new std::shared_ptr<ExtractionWorker>(shared_from_this());
    if (::pthread_attr_init(&attributes) == 0) {
        pthread_t thread;
        // Detached, since nobody joins it: the end is told through m_state and m_stateChanged
        // alone.
        if (::pthread_attr_setstacksize(&attributes, kWorkerStackSize) == 0 &&
            ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0)
            started = ::pthread_create(&thread, &attributes, WorkerThreadProc, argument) == 0;
        ::pthread_attr_destroy(&attributes);
    }
    if (started)
        return ExtractionStart::Started;
    delete argument;
    ConsolePrintf("CfileExtraction: Could not create thread!\r\n");
    // The state is already Running, so it must still reach Finished without a thread: otherwise
    // each later start would be Busy and a wait without limit would never return. With m_error at
    // 0, the outcome reads Stopped.
    m_stopSeen = true;
    MarkFinished();
    return ExtractionStart::ThreadFailed;
}

void ExtractionWorker::RequestStop() {
    m_stopEvent.Set();
}

void ExtractionWorker::RequestStopNow() {
    m_stopNow.request_stop();
    m_stopEvent.Set(); // also ends a pause and the walk
}

bool ExtractionWorker::StopRequested() const {
    return m_stopEvent.IsSet();
}

bool ExtractionWorker::IsRunning() const {
    std::lock_guard lock(m_stateMutex);
    return m_state == RunState::Running;
}

bool ExtractionWorker::HasFinished() const {
    std::lock_guard lock(m_stateMutex);
    return m_state == RunState::Finished;
}

// Gives false when the time runs out first. A worker that was never started is not finished
// either, so a timed wait on it runs its full length.
bool ExtractionWorker::WaitUntilFinished(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_stateMutex);
    auto finished = [this] { return m_state == RunState::Finished; };
    if (timeout == std::chrono::milliseconds::max()) {
        // now() + max() would overflow the clock.
        m_stateChanged.wait(lock, finished);
        return true;
    }
    return m_stateChanged.wait_for(lock, timeout, finished);
}

// Setting the state under the mutex also publishes the outcome fields: a thread that then sees
// Finished under the same mutex sees what the worker wrote before, which is why Outcome takes no
// lock.
void ExtractionWorker::MarkFinished() {
    std::lock_guard lock(m_stateMutex);
    m_state = RunState::Finished;
    m_stateChanged.notify_all();
}

ExtractionOutcome ExtractionWorker::Outcome() const {
    ExtractionOutcome outcome;
    // A failure outranks a stop: with both recorded, the end is Failed. With neither it keeps its
    // default, Ok.
    if (m_error != 0)
        outcome.end = ExtractionEnd::Failed;
    else if (m_stopSeen)
        outcome.end = ExtractionEnd::Stopped;
    outcome.code = m_errorCode;
    outcome.text = m_errorText;
    outcome.cutShort = m_cutShort;
    outcome.keptSources = m_keptSources;
    return outcome;
}

void ExtractionWorker::SetDeleteSource(bool on) {
    m_deleteSource = on;
}

void ExtractionWorker::SetOpenDestination(bool on) {
    m_openDestination = on;
}

// m_error is a flag of its own because the code cannot serve as one: a locked destination or an
// unreadable folder fails with code 0.
void ExtractionWorker::Fail(ConversionResult code, std::string text) {
    m_errorCode = code;
    m_errorText = std::move(text);
    m_error = 1;
}

void ExtractionWorker::RunExtraction() {
    m_sourceChanged = false;
    int ok = 0;
    {
        // Let go before the end is marked: a run started right after must find it free.
        DestinationLock lock;
        switch (lock.Acquire(m_destination)) {
        case DestinationLockOutcome::Locked:
            ok = ExtractFolders(m_convert, m_destination);
            break;
        case DestinationLockOutcome::InUse:
            Fail(0, kDestinationInUseMessage);
            break;
        case DestinationLockOutcome::Failed:
            Fail(0, FormatText("Cannot lock destination %s", lock.FailureReason().c_str()));
            break;
        }
    }
    // Done after failed and stopped runs too, since files may have been deleted before the end
    // came.
    if (m_sourceChanged)
        SyncFileSystemOf(m_sourceRoot);
    // The option is read only now, so a change made while files were being copied still counts.
    // After a failure ok is 0 and no folder is opened.
    if (ok == 1 && m_openDestination.load()) {
        if (!m_opener(m_destination))
            ConsolePrintf("CreateProcess failed.\r\n");
    }
    // Last of all, so whoever waits for the end finds the lock released and the flush over.
    MarkFinished();
}

int ExtractionWorker::ExtractFolders(int convert, const std::string& destination) {
    LoggerWalkVisitor visitor;
    visitor.file = [&](const std::string& filePath) {
        return ExtractFile(convert, filePath, destination) == 0 ? WalkStep::End : WalkStep::Continue;
    };
    visitor.folderDone = [this](const std::string& folderPath, const std::string& name) {
        // Only an emptied folder goes; a folder with anything left in it stays.
        if (!IsLoggerOwnFolder(name) && ::rmdir(folderPath.c_str()) == 0)
            m_sourceChanged = true;
    };
    visitor.unreadable = [this](const std::string& folderPath) {
        FailUnreadableFolder(folderPath);
        return WalkStep::End;
    };
    visitor.stopRequested = [this] {
        if (!m_stopEvent.IsSet())
            return false;
        // A stop is recorded when the walk notices it, not when it is requested: one that comes
        // after the walk's last look leaves the outcome Ok.
        m_stopSeen = true;
        return true;
    };
    switch (WalkLoggerData(m_sourceRoot, visitor)) {
    case LoggerWalkEnd::Ended:
        return 0;
    case LoggerWalkEnd::NoFolders:
        // A logger without data folders is no failure: the run ends Ok and may still open the
        // destination.
        ConsolePrintf("No directories found!\r\n");
        return 1;
    case LoggerWalkEnd::Walked:
        break;
    }
    return 1;
}

// Returns 1 to go on with the next file and 0 to end the walk, after recording either a failure or
// the file cut short.
int ExtractionWorker::ExtractFile(int convert, const std::string& filePath, const std::string& destination) {
    ConsolePrintf("File: %s\r\n", filePath.c_str());
    SetCurrentFile(filePath);
    // Serves only the test for an empty file; a later deletion uses the snapshot in stored.copied.
    // If none can be taken, the conversion is tried all the same and reports what is wrong.
    const std::optional<SourceSnapshot> copied = TakeSourceSnapshot(filePath);
    // What a logger leaves when it loses power while recording: nothing to
    // keep, but no reason to fail every run on it either.
    if (copied && copied->regular && copied->size == 0) {
        ConsolePrintf("Empty data file skipped, left on the logger: %s\r\n", filePath.c_str());
        return 1;
    }
    const StoreAttempts stored = StoreWithRetries(
        filePath,
        [&] {
            // Runs once for each attempt, so a retry does not start from the bytes counted by the
            // one before. The zone is asked for here as well, and a null choice means local time.
            m_fileBytesCopied.store(0, std::memory_order_relaxed);
            return m_converter(filePath, destination, convert,
                               m_nameStamps ? m_nameStamps->Zone() : NameStampZone::Local, &m_fileBytesCopied,
                               m_stopNow.get_token());
        },
        PauseUnlessStopped(m_stopEvent, m_retryPause));
    if (stored.stored) {
        // A program being ended leaves the logger as it is.
        if (m_deleteSource.load() && !m_stopNow.stop_requested())
            DeleteSource(filePath, stored.copied);
        return 1;
    }
    // Being stopped is not a failure: Fail is not called, so the outcome is Stopped and names this
    // file.
    if (stored.lastResult == kConversionStopped) {
        m_cutShort = filePath;
        m_stopSeen = true;
        return 0;
    }
    const ConversionResult rc = stored.lastResult;
    Fail(rc, FormatText("Failed to copy file %s(%li)!", filePath.c_str(), static_cast<long>(rc)));
    return 0;
}

void ExtractionWorker::DeleteSource(const std::string& filePath,
                                    const std::optional<SourceSnapshot>& copied) {
    const SourceDeletion deletion = DeleteCopiedSource(filePath, copied, std::string());
    switch (deletion.result) {
    case SourceDeletionResult::Deleted:
        m_sourceChanged = true;
        return;
    case SourceDeletionResult::IsStoredCopy:
    case SourceDeletionResult::ChangedSinceCopy:
        ConsolePrintf("Source changed after it was copied, kept on the logger: %s\r\n", filePath.c_str());
        break;
    case SourceDeletionResult::Failed:
        ConsolePrintf("Could not delete %s: %s\r\n", filePath.c_str(), std::strerror(deletion.error));
        break;
    }
    // Reached by each case but Deleted. A kept source does not fail the run: with 5 files stored
    // and 1 of them changed since its copy, the end is Ok and keptSources is 1.
    ++m_keptSources;
}

int ExtractionWorker::FailUnreadableFolder(const std::string& folderPath) {
    Fail(0, FormatText("Failed to read folder %s!", folderPath.c_str()));
    return 0;
}

std::string ExtractionWorker::CurrentFile() const {
    std::lock_guard lock(m_currentFileMutex);
    return m_currentFile;
}

// Name and count are read under the mutex that SetCurrentFile holds while changing both, so a new
// file is not shown with the byte count of the previous one.
ExtractionProgress ExtractionWorker::Poll() const {
    ExtractionProgress progress;
    std::lock_guard lock(m_currentFileMutex);
    progress.currentFile = m_currentFile;
    progress.fileBytesCopied = m_fileBytesCopied.load(std::memory_order_relaxed);
    return progress;
}

void ExtractionWorker::SetCurrentFile(const std::string& path) {
    std::lock_guard lock(m_currentFileMutex);
    m_currentFile = path;
    m_fileBytesCopied.store(0, std::memory_order_relaxed);
}

} // namespace kelsit
