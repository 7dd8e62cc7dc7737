#include "ExtractionWorker.h"

#include "Console.h"
#include "DirectorySearch.h"
#include "LoggerDataFiles.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kelsit {
namespace {

constexpr size_t kWorkerStackSize = 131072;
constexpr int kAttempts = 3;

// Two nice steps up, like a "highest" thread priority; without the privilege
// to raise it the thread simply runs at the normal priority.
void RaiseOwnPriority() {
    pid_t self = ::gettid();
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), nice - 2);
}

void* WorkerThreadProc(void* argument) {
    // The thread's own reference keeps the state alive after the owner stops waiting.
    std::shared_ptr<ExtractionWorker> worker(
        std::move(*static_cast<std::shared_ptr<ExtractionWorker>*>(argument)));
    delete static_cast<std::shared_ptr<ExtractionWorker>*>(argument);
    RaiseOwnPriority();
    worker->RunExtraction();
    return nullptr;
}

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    text.pop_back();
    return text;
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

std::shared_ptr<ExtractionWorker> ExtractionWorker::Create(Converter converter, FolderOpener opener,
                                                           std::chrono::milliseconds retryPause) {
    return std::shared_ptr<ExtractionWorker>(
        new ExtractionWorker(std::move(converter), std::move(opener), retryPause));
}

ExtractionWorker::ExtractionWorker(Converter converter, FolderOpener opener,
                                   std::chrono::milliseconds retryPause)
    : m_converter(std::move(converter)), m_opener(std::move(opener)), m_retryPause(retryPause) {}

void ExtractionWorker::StartWorker() {
    m_stopEvent.Reset();
    if (!m_idleEvent.IsSet())
        return;
    // Marked active before the thread exists, so a second start right after this
    // one is refused even if the new thread has not been scheduled yet.
    m_idleEvent.Reset();

    pthread_attr_t attributes;
    bool started = false;
    auto* argument = new std::shared_ptr<ExtractionWorker>(shared_from_this());
    if (::pthread_attr_init(&attributes) == 0) {
        pthread_t thread;
        if (::pthread_attr_setstacksize(&attributes, kWorkerStackSize) == 0 &&
            ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0)
            started = ::pthread_create(&thread, &attributes, WorkerThreadProc, argument) == 0;
        ::pthread_attr_destroy(&attributes);
    }
    if (!started) {
        delete argument;
        m_idleEvent.Set();
        ConsolePrintf("CfileExtraction: Could not create thread!\r\n");
    }
}

void ExtractionWorker::RunExtraction() {
    m_idleEvent.Reset();
    m_sourceChanged = false;
    int ok = ExtractFolders(m_convert, m_destination);
    if (m_sourceChanged)
        SyncFileSystemOf(m_sourceRoot);
    if (ok == 1 && m_openDestination.load()) {
        if (!m_opener(m_destination))
            ConsolePrintf("CreateProcess failed.\r\n");
    }
    // Stop before idle: once idle shows, this run has finished with the events,
    // so a start made at that moment cannot have its new run stopped by this one.
    m_stopEvent.Set();
    m_idleEvent.Set();
}

int ExtractionWorker::ExtractFolders(int convert, const std::string& destination) {
    DirectorySearch search(m_sourceRoot + kDataFolderPattern);
    DirectoryEntry entry;
    if (!search.Next(entry)) {
        if (search.Failed())
            return FailUnreadableFolder(m_sourceRoot);
        ConsolePrintf("No directories found!\r\n");
        return 1;
    }
    for (;;) {
        if (entry.isDirectory) {
            std::string folderPath = m_sourceRoot + entry.name;
            if (ExtractFolder(convert, folderPath, destination) == 0)
                return 0;
            // Only an emptied folder goes; a folder with anything left in it stays.
            if (!IsLoggerOwnFolder(entry.name) && ::rmdir(folderPath.c_str()) == 0)
                m_sourceChanged = true;
        }
        if (!search.Next(entry)) {
            if (search.Failed())
                return FailUnreadableFolder(m_sourceRoot);
            break;
        }
        if (m_stopEvent.IsSet())
            break;
    }
    return 1;
}

int ExtractionWorker::ExtractFolder(int convert, const std::string& folderPath,
                                    const std::string& destination) {
    DirectorySearch search(folderPath + "/" + kDataFilePattern);
    DirectoryEntry entry;
    if (!search.Next(entry))
        return search.Failed() ? FailUnreadableFolder(folderPath) : 1;
    for (;;) {
        if (!entry.isDirectory) {
            if (ExtractFile(convert, folderPath + "/" + entry.name, destination) == 0)
                return 0;
        }
        if (!search.Next(entry)) {
            if (search.Failed())
                return FailUnreadableFolder(folderPath);
            break;
        }
        if (m_stopEvent.IsSet())
            break;
    }
    return 1;
}

int ExtractionWorker::ExtractFile(int convert, const std::string& filePath, const std::string& destination) {
    ConsolePrintf("File: %s\r\n", filePath.c_str());
    SetCurrentFile(filePath);
    ConversionResult rc = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        rc = m_converter(filePath, destination, convert);
        if (rc == 0) {
            // Zero means the copy is complete and durable, so the logger's copy may go.
            if (m_deleteSource.load() && ::unlink(filePath.c_str()) == 0)
                m_sourceChanged = true;
            return 1;
        }
        std::this_thread::sleep_for(m_retryPause);
    }
    m_errorText = FormatText("Failed to copy file %s(%li)!", filePath.c_str(), static_cast<long>(rc));
    m_error = 1;
    return 0;
}

int ExtractionWorker::FailUnreadableFolder(const std::string& folderPath) {
    m_errorText = FormatText("Failed to read folder %s!", folderPath.c_str());
    m_error = 1;
    return 0;
}

std::string ExtractionWorker::CurrentFile() const {
    std::lock_guard lock(m_currentFileMutex);
    return m_currentFile;
}

void ExtractionWorker::SetCurrentFile(const std::string& path) {
    std::lock_guard lock(m_currentFileMutex);
    m_currentFile = path;
}

bool ExtractionWorker::OpenFolderInFileManager(const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The file manager must not keep our descriptors (some may be on the logger's
    // drive), nor the signals that this thread blocks.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const char* arguments[] = {"xdg-open", folder.c_str(), nullptr};
    pid_t child = 0;
    int failed = ::posix_spawnp(&child, "xdg-open", &actions, &attributes,
                                const_cast<char* const*>(arguments), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    // Reaped in the background so the run does not wait and no zombie remains.
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace kelsit
