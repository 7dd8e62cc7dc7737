#pragma once
// The extraction run: walks the logger's data folders on a thread of its own,
// copies (and converts) each data file, deletes sources and removes emptied
// folders when asked. It touches no window; a dialog or the CLI polls it.
//
// Held by shared_ptr: the running thread keeps its own reference, so the state
// stays valid when the owner gives up waiting for it and goes away.

#include "ConvertDataFile.h"
#include "ManualResetEvent.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

namespace kelsit {

class ExtractionWorker : public std::enable_shared_from_this<ExtractionWorker> {
  public:
    using Converter = std::function<ConversionResult(const std::string& source,
                                                     const std::string& destination, int convert)>;
    // Starts the desktop's file manager on a folder without waiting; false on failure.
    using FolderOpener = std::function<bool(const std::string& folder)>;

    static std::shared_ptr<ExtractionWorker>
    Create(Converter converter = ConvertDataFile, FolderOpener opener = OpenFolderInFileManager,
           std::chrono::milliseconds retryPause = std::chrono::milliseconds(5000));

    // Starts one worker thread unless a run is active (see m_idleEvent).
    void StartWorker();

    // The thread body and its walks; public so tests can run them directly.
    void RunExtraction();
    int ExtractFolders(int convert, const std::string& destination);
    int ExtractFolder(int convert, const std::string& folderPath, const std::string& destination);
    int ExtractFile(int convert, const std::string& filePath, const std::string& destination);

    std::string CurrentFile() const;
    void SetCurrentFile(const std::string& path);

    // xdg-open with the folder as one argument; never a shell command line.
    static bool OpenFolderInFileManager(const std::string& folder);

    ManualResetEvent m_stopEvent{false};
    ManualResetEvent m_idleEvent{true};

    // Set before StartWorker and not touched during a run.
    std::string m_sourceRoot;  // logger mount point, ending in "/"
    std::string m_destination; // ending in "/"
    int m_convert = 0;
    // Written by the worker before it signals the end; read after both events are set.
    int m_error = 0;
    std::string m_errorText;
    // Sources that the delete option could not remove (the delete failed, or the
    // source changed after it was copied); counted per run, read after the end.
    int m_keptSources = 0;
    // May change during a run; read when needed.
    std::atomic<int> m_deleteSource{0};
    std::atomic<int> m_openDestination{0};

  private:
    ExtractionWorker(Converter converter, FolderOpener opener, std::chrono::milliseconds retryPause);

    // A folder listing failed (the drive went away): ends the run as failed.
    int FailUnreadableFolder(const std::string& folderPath);

    // What a source looked like when it was copied.
    struct SourceState {
        dev_t device;
        ino_t inode;
        bool regular;
        off_t size;
        time_t modifiedSeconds;
        long modifiedNanoseconds;
        bool operator==(const SourceState&) const = default;
    };
    static std::optional<SourceState> ReadSourceState(const std::string& path);
    void DeleteSource(const std::string& filePath, const std::optional<SourceState>& copied);

    Converter m_converter;
    FolderOpener m_opener;
    std::chrono::milliseconds m_retryPause;
    mutable std::mutex m_currentFileMutex;
    std::string m_currentFile;
    // Worker thread only: this run deleted a source or removed a folder.
    bool m_sourceChanged = false;
};

} // namespace kelsit
