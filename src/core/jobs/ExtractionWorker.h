#pragma once
// The extraction run: walks the logger's data folders on a thread of its own,
// copies (and converts) each data file, deletes sources and removes emptied
// folders when asked. It touches no window; a dialog or the CLI starts it with
// one request, may ask it to stop, polls it and reads the outcome at the end.
//
// Held by shared_ptr: the running thread keeps its own reference, so the state
// stays valid when the owner gives up waiting for it and goes away.

#include "base/ManualResetEvent.h"
#include "base/NameStampChoice.h"
#include "convert/ConvertDataFile.h"
#include "io/FileManager.h"
#include "logger/SourceDeletion.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace kelsit {

struct ExtractionRequest {
    std::string loggerRoot;  // the logger's mount point, ending in "/"
    std::string destination; // ending in "/"
    bool convert = false;    // also write the CSV files
    bool deleteSource = false;
    bool openDestination = false;
    // The zone of the date and time in output names, read for each file.
    std::shared_ptr<const NameStampChoice> nameStamps = std::make_shared<NameStampChoice>();
};

enum class ExtractionEnd { Ok, Failed, Stopped };

struct ExtractionOutcome {
    ExtractionEnd end = ExtractionEnd::Ok;
    // The data file whose conversion RequestStopNow cut short (end is Stopped):
    // its CSV files removed, the file left on the logger. Empty otherwise.
    std::string cutShort;
    // The failed file's last converter result; 0 when the failure was not a conversion.
    ConversionResult code = 0;
    std::string text; // the failure message
    // Sources that the delete option could not remove (the delete failed, or the
    // source changed after it was copied).
    int keptSources = 0;
};

enum class ExtractionStart { Started, Busy, ThreadFailed };

// What a display shows while a run lasts.
struct ExtractionProgress {
    std::string currentFile;           // full path of the data file in work; empty before the first
    std::uint64_t fileBytesCopied = 0; // bytes of it copied by the attempt in hand
};

class ExtractionWorker : public std::enable_shared_from_this<ExtractionWorker> {
  public:
    using Converter = std::function<ConversionResult(
        const std::string& source, const std::string& destination, int convert, NameStampZone nameStamps)>;
    // A converter that keeps bytesCopied up to date while it copies the source
    // and ends early with kConversionStopped once stop is requested.
    using CountingConverter = std::function<ConversionResult(
        const std::string& source, const std::string& destination, int convert, NameStampZone nameStamps,
        std::atomic<std::uint64_t>* bytesCopied, std::stop_token stop)>;
    // Starts the desktop's file manager on a folder without waiting; false on failure.
    using FolderOpener = std::function<bool(const std::string& folder)>;

    static std::shared_ptr<ExtractionWorker>
    Create(CountingConverter converter = ConvertDataFileCountingBytes,
           FolderOpener opener = OpenFolderInFileManager,
           std::chrono::milliseconds retryPause = std::chrono::milliseconds(5000));
    // A converter that reports no bytes: the progress shows whole files only.
    static std::shared_ptr<ExtractionWorker>
    Create(Converter converter, FolderOpener opener = OpenFolderInFileManager,
           std::chrono::milliseconds retryPause = std::chrono::milliseconds(5000));

    // Starts one run on its own thread unless one is active. A refused start
    // leaves the active run and any stop request as they are. A thread that
    // cannot start ends the run at once, as stopped.
    ExtractionStart Start(const ExtractionRequest& request);
    // Asks the active run to end after the file or entry in hand.
    void RequestStop();
    // Asks the active run to end at once, as when the program is being ended:
    // the conversion in hand stops between two records and removes the CSV
    // files it had begun, and no source is deleted from the logger any more.
    void RequestStopNow();
    bool StopRequested() const;
    bool IsRunning() const;
    // The run of the last accepted start has ended; its outcome may be read.
    bool HasFinished() const;
    bool WaitUntilFinished(std::chrono::milliseconds timeout) const;
    // Valid once HasFinished.
    ExtractionOutcome Outcome() const;
    // Full path of the data file in work; empty before the first file.
    std::string CurrentFile() const;
    // The file in work and how far its copy has come.
    ExtractionProgress Poll() const;
    // The two options a running run reads when it needs them.
    void SetDeleteSource(bool on);
    void SetOpenDestination(bool on);

  private:
    ExtractionWorker(CountingConverter converter, FolderOpener opener, std::chrono::milliseconds retryPause);
    static void* WorkerThreadProc(void* argument);

    void RunExtraction();
    int ExtractFolders(int convert, const std::string& destination);
    int ExtractFile(int convert, const std::string& filePath, const std::string& destination);
    // A folder listing failed (the drive went away): ends the run as failed.
    int FailUnreadableFolder(const std::string& folderPath);
    void Fail(ConversionResult code, std::string text);
    void SetCurrentFile(const std::string& path);

    void DeleteSource(const std::string& filePath, const std::optional<SourceSnapshot>& copied);

    const CountingConverter m_converter;
    const FolderOpener m_opener;
    const std::chrono::milliseconds m_retryPause;

    enum class RunState { NeverStarted, Running, Finished };
    void MarkFinished();

    // Stop request only; the end of a run is m_state.
    ManualResetEvent m_stopEvent{false};
    // RequestStopNow's, passed to the converter; a new one for each run.
    std::stop_source m_stopNow;
    // One lock for the run's state, so a start cannot slip between the end of
    // a run and its mark.
    mutable std::mutex m_stateMutex;
    mutable std::condition_variable m_stateChanged;
    RunState m_state = RunState::NeverStarted;

    // Set by Start and not touched during a run.
    std::string m_sourceRoot;
    std::string m_destination;
    int m_convert = 0;
    std::shared_ptr<const NameStampChoice> m_nameStamps;
    // Written by the worker before it marks the end; read after it.
    int m_error = 0;
    ConversionResult m_errorCode = 0;
    std::string m_errorText;
    std::string m_cutShort;
    int m_keptSources = 0;
    bool m_stopSeen = false;
    // May change during a run; read when needed.
    std::atomic<bool> m_deleteSource{false};
    std::atomic<bool> m_openDestination{false};

    mutable std::mutex m_currentFileMutex;
    std::string m_currentFile;
    // Written by the converter on the worker thread, read by Poll.
    std::atomic<std::uint64_t> m_fileBytesCopied{0};
    // Worker thread only: this run deleted a source or removed a folder.
    bool m_sourceChanged = false;
};

} // namespace kelsit
