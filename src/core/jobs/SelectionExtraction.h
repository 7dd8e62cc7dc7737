#pragma once
// Extracting a chosen set of data files (not the logger's whole walk) on a
// thread of its own: each file stored durably in the destination by the
// converter, tried up to three times (jobs/StoreWithRetries), and its source
// deleted only after its copy succeeded. The owner starts it with a request, may ask it to stop
// (between files), polls its progress and reads the outcome of each file.

#include "base/ManualResetEvent.h"
#include "convert/ConvertDataFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace kelsit {

struct SelectionRequest {
    std::vector<std::string> sources;
    std::string destination; // folder, ending in "/"
    bool convert = true;     // also write the CSV files
    bool deleteSources = false;
    NameStampZone nameStamps = NameStampZone::Local; // zone of the date and time in names
    // The logger's root when it is attached, else empty: a destination on its
    // drive is refused, as the extraction refuses it.
    std::string loggerRoot = {};
};

// The rule for deleting after extracting a selection: only the logger's own
// files are ever deleted, so deleting is offered only when the selection holds
// one, and a selection that mixes them with other files (stored copies, files
// opened from elsewhere) deletes none, as that would take two runs.
struct SelectionSources {
    std::size_t fromLogger = 0; // the logger's own data files
    std::size_t elsewhere = 0;  // every other chosen file
};
// The user is asked whether to delete only when this is true.
bool OffersSourceDeletion(const SelectionSources& sources);
// The request's deleteSources, given the user's answer; false when the user
// said yes to a mixed selection (who is then told that nothing is deleted).
bool DeletesSources(const SelectionSources& sources, bool confirmed);

// True when the request's destination lies on the drive of its logger.
bool DestinationOnLogger(const SelectionRequest& request);

enum class SelectionStart {
    Started,
    Busy,                // a run is active
    DestinationOnLogger, // nothing started, nothing touched
};

enum class FileOutcome {
    NotTried,      // the run stopped before this file
    Stored,        // stored; the source kept
    StoredDeleted, // stored, then the source deleted
    StoredKept,    // stored, but the source could not be deleted (see deleteError)
    Failed,        // the converter failed three times; the source untouched
    CutShort,      // RequestStopNow ended its conversion midway: no copy stored, no CSV file left,
                   // the source untouched
};

struct SelectionFileResult {
    std::string source;
    FileOutcome outcome = FileOutcome::NotTried;
    ConversionResult lastResult = kConversionOk;
    std::string storedCopy; // path of the copy when stored
    int deleteError = 0;    // errno of a failed delete
};

struct SelectionProgress {
    std::size_t fileNumber = 0; // 1 for the first file, once it is being worked on
    std::size_t fileCount = 0;
    std::uint64_t bytesDone = 0; // sizes of the files finished
    std::uint64_t bytesTotal = 0;
    std::string currentFile;
    std::uint64_t currentFileBytes = 0; // bytes of the file in work copied by the attempt in hand
    bool finished = false;
};

class SelectionExtraction {
  public:
    static ConversionResult ConvertStoringCopy(const std::string& source, const std::string& destination,
                                               int convert, NameStampZone nameStamps,
                                               std::string& storedCopy) {
        return ConvertDataFileReportingCopy(source, destination, convert, nameStamps, storedCopy);
    }

    static ConversionResult ConvertCountingBytes(const std::string& source, const std::string& destination,
                                                 int convert, NameStampZone nameStamps,
                                                 std::string& storedCopy,
                                                 std::atomic<std::uint64_t>* bytesCopied,
                                                 std::stop_token stop) {
        return ConvertDataFileReportingCopy(source, destination, convert, nameStamps, storedCopy,
                                            kTemporaryCopyName, bytesCopied, std::move(stop));
    }

    using Converter =
        std::function<ConversionResult(const std::string& source, const std::string& destination, int convert,
                                       NameStampZone nameStamps, std::string& storedCopy)>;
    // A converter that keeps bytesCopied up to date while it copies the source
    // and ends early with kConversionStopped once stop is requested.
    using CountingConverter = std::function<ConversionResult(
        const std::string& source, const std::string& destination, int convert, NameStampZone nameStamps,
        std::string& storedCopy, std::atomic<std::uint64_t>* bytesCopied, std::stop_token stop)>;

    explicit SelectionExtraction(CountingConverter converter = ConvertCountingBytes,
                                 std::chrono::milliseconds retryPause = std::chrono::milliseconds(5000));
    // A converter that reports no bytes: the progress moves by whole files.
    explicit SelectionExtraction(Converter converter,
                                 std::chrono::milliseconds retryPause = std::chrono::milliseconds(5000));
    // Asks a running job to stop and waits for the file in hand.
    ~SelectionExtraction();
    SelectionExtraction(const SelectionExtraction&) = delete;
    SelectionExtraction& operator=(const SelectionExtraction&) = delete;

    SelectionStart Start(SelectionRequest request);
    // The run ends after the file in hand; later files stay NotTried.
    void RequestStop();
    // The run ends at once, as when the program is being ended: the file in
    // hand is CutShort, and no source is deleted any more.
    void RequestStopNow();
    SelectionProgress Poll() const;
    // The per-file outcomes, complete once Poll().finished.
    std::vector<SelectionFileResult> Results() const;
    // Waits for the run to end.
    void Wait();

  private:
    void Run();
    SelectionFileResult ExtractOne(const std::string& source);
    bool StopRequested() const;

    CountingConverter m_converter;
    std::chrono::milliseconds m_retryPause;
    SelectionRequest m_request;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    // Set by RequestStop; ends a pause between attempts at once.
    ManualResetEvent m_stopEvent{false};
    // RequestStopNow's, passed to the converter; a new one for each run.
    std::stop_source m_stopNow;
    SelectionProgress m_progress;
    std::vector<SelectionFileResult> m_results;
    // Written by the converter on the job's thread, read by Poll.
    std::atomic<std::uint64_t> m_fileBytesCopied{0};
};

} // namespace kelsit
