// kelsit-cli convert: stores and converts data files the way an extraction
// does, into one destination folder, several at once on several cores.

#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"
#include "OptionParser.h"
#include "SignalStop.h"
#include "StandardOutput.h"
#include "base/CoreClaim.h"
#include "base/OrderedPool.h"
#include "convert/ConvertDataFile.h"
#include "io/DestinationLock.h"
#include "io/StopSignals.h"
#include "logger/SourceDeletion.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace kelsit::cli {
namespace {

// The extraction's rule for sources; false when one that should go stays.
bool DeleteSource(const std::string& source, const std::optional<SourceSnapshot>& copied,
                  const std::string& storedCopy) {
    const SourceDeletion deletion = DeleteCopiedSource(source, copied, storedCopy);
    switch (deletion.result) {
    case SourceDeletionResult::Deleted:
        return true;
    case SourceDeletionResult::IsStoredCopy:
        PrintFileDiagnostic("not deleted, it is the stored copy", source, 0);
        return true;
    case SourceDeletionResult::ChangedSinceCopy:
        PrintFileDiagnostic("not deleted, it changed after it was copied", source, 0);
        return false;
    case SourceDeletionResult::Failed:
        PrintFileDiagnostic("cannot delete", source, deletion.error);
        return false;
    }
    return false;
}

// What a converter result means, for the line that names the file.
std::string FailureText(ConversionResult result) {
    switch (result) {
    case kCopyToLocalFailed:
        return "could not copy it into the destination";
    case kOpenCopyFailed:
        return "could not open its copy";
    case kCreateHdrFailed:
    case kCreateRkmFailed:
    case kCreateWavFailed:
    case kCreateGpsFailed:
        return "could not create a CSV file";
    case kCreateCompositeOrShortHeader:
        return "the header is cut short, or the COMPOSITE file could not be created";
    case kShortWavePoint:
        return "a waveform point is cut short";
    case kShortDataPoint:
        return "a data point is cut short";
    case kShortGpsPoint:
        return "a GPS point is cut short";
    case kUnknownRecordType:
        return "unknown record type";
    case kMoveFailed:
        return "could not store the copy under its name";
    case kNoHeaderFirst:
        return "it does not begin with a header record";
    case kSecondHeader:
        return "a second header record";
    case kOutputWriteFailed:
        return "could not write a CSV file";
    case kCopyNotDurable:
        return "could not flush the copy to disk";
    case kReadCopyFailed:
        return "could not read its copy";
    case kStoredCopyNotRegular:
        return "the stored copy was replaced by something else";
    case kDestinationInUse:
        return "the destination is in use by another extraction";
    case kConversionStopped:
        return "stopped";
    }
    return "failed";
}

struct FileOutcome {
    bool tried = true; // false: a signal came before its turn
    ConversionResult result = kConversionOk;
    std::string storedCopy;
    std::optional<SourceSnapshot> copied; // the source as it was before its copy
};

struct ConvertJob {
    std::vector<std::string> files;
    std::string destination; // ends in '/'
    int convert = 1;
    NameStampZone nameStamps = NameStampZone::Local;
    bool deleteSource = false;
    unsigned jobs = 1;
};

// Converts every file with `jobs` workers, each with a temporary copy of its
// own, and prints the outcomes in the order of the files. The caller holds the
// destination's lock for all of them. A signal cuts the files in hand short,
// starts no other and deletes no source; the program then ends with 128 + it.
int ConvertAll(const ConvertJob& job, const SignalStop& signals) {
    const std::vector<std::string>& files = job.files;
    const std::stop_token stop = signals.Token();
    // Names are chosen in the order of the files, as -j 1 chooses them.
    StemOrder order(files.size());
    auto convertOne = [&](std::size_t index, unsigned worker) {
        const std::string temporaryName =
            worker == 0 ? std::string(kTemporaryCopyName) : "temp-" + std::to_string(worker + 1) + ".bin";
        FileOutcome outcome;
        if (stop.stop_requested()) {
            // A later file begun before the signal may wait for this one's name.
            order.Finish(index);
            outcome.tried = false;
            return outcome;
        }
        outcome.copied = TakeSourceSnapshot(files[index]);
        outcome.result = ConvertDataFileInLockedDestination(files[index], job.destination, job.convert,
                                                            job.nameStamps, outcome.storedCopy, temporaryName,
                                                            order, index, nullptr, stop);
        return outcome;
    };
    // This thread prints (and deletes sources) while the workers convert, so
    // each line shows as soon as its file and every file before it are done.
    int status = kExitOk;
    std::vector<std::string> cutShort;
    RunInOrder(files.size(), job.jobs, convertOne, [&](std::size_t index, const FileOutcome& outcome) {
        if (!outcome.tried)
            return;
        if (outcome.result == kConversionOk) {
            std::printf("%s\n", outcome.storedCopy.c_str());
            if (job.deleteSource && !stop.stop_requested() &&
                !DeleteSource(files[index], outcome.copied, outcome.storedCopy))
                status = kExitFailed;
        } else if (outcome.result == kConversionStopped) {
            std::printf("%s: failed (%li)\n", files[index].c_str(), static_cast<long>(outcome.result));
            cutShort.push_back(files[index]);
        } else {
            std::printf("%s: failed (%li)\n", files[index].c_str(), static_cast<long>(outcome.result));
            // The console's lines above it say what went wrong, but not with which file.
            PrintDiagnostic("cannot convert '" + files[index] + "': " + FailureText(outcome.result) +
                            " (result " + std::to_string(outcome.result) + ")");
            status = kExitFailed;
        }
        FlushStandardOutput();
    });
    const int signal = signals.Signal();
    if (signal == 0)
        return status;
    if (cutShort.empty())
        PrintDiagnostic(StoppedBySignalText(signal, std::string()));
    for (const std::string& file : cutShort)
        PrintDiagnostic(StoppedBySignalText(signal, file));
    return SignalExitStatus(signal);
}

} // namespace

int RunConvert(const Arguments& arguments) {
    bool extractOnly = false;
    bool utc = false;
    ConvertJob job;
    std::uint64_t jobs = static_cast<std::uint64_t>(CoreClaim::UsableCores());
    std::optional<std::string> loggerRoot;
    OptionParser parser(
        "convert", "[--logger-root DIR] [--extract-only] [--delete-source] [--utc] [-j N] --to DIR FILE...",
        "Copies each logger data FILE into DIR under a name made from its header\n"
        "(station series, chainage, start date and time) and converts it into the\n"
        "HDR, RKM, WAV and GPS CSV files (and COMPOSITE for firmware 1.11 on).");
    AddLoggerRootOption(parser, loggerRoot);
    parser.Value("--to", "DIR", job.destination, "destination folder (must exist); not on the logger's drive")
        .Flag("--extract-only", extractOnly, "store the copies only, write no CSV files")
        .Flag("--delete-source", job.deleteSource,
              "delete each FILE once its copy (and CSV files) are stored and flushed")
        .Flag("--utc", utc, "date and time in the names in UTC instead of local time")
        .Number("--jobs", "N", jobs,
                "convert N files at once (default: the number of cores); each uses its own\n"
                "temporary copy in DIR: temp.bin, temp-2.bin, ... (left there when its file fails)")
        .Short("-j")
        .Notes("Prints one line per file, in the order given: the stored copy's path, or the\n"
               "file and its result code. SIGTERM, SIGHUP or Ctrl-C cut the files in work\n"
               "short (-20): their CSV files are removed, their copies are not stored, their\n"
               "sources stay and no source is deleted; files not begun get no line.\n"
               "Exit status: 0 all files done, 1 some failed (or DIR is on the logger's drive:\n"
               "then nothing is done), 2 usage error, 128 + the signal when stopped by one\n"
               "(143 SIGTERM, 129 SIGHUP, 130 Ctrl-C).");
    if (auto status = parser.Parse(arguments, job.files))
        return *status;
    if (job.destination.empty())
        return parser.UsageError("no destination folder: give --to DIR");
    if (job.files.empty())
        return parser.UsageError("no data file given");
    if (jobs < 1 || jobs > 256)
        return parser.UsageError("option '--jobs': '" + std::to_string(jobs) + "' is not from 1 to 256");
    if (!LoggerRootIsUsable(parser, loggerRoot))
        return kExitUsage;
    job.jobs = static_cast<unsigned>(jobs);
    job.convert = extractOnly ? 0 : 1;
    if (job.destination.back() != '/')
        job.destination += '/';
    job.nameStamps = utc ? NameStampZone::Utc : NameStampZone::Local;

    // Before anything is touched: the lock file is written into the destination.
    if (DestinationIsOnLogger(loggerRoot, job.destination))
        return kExitFailed;

    // Caught before the lock is taken, so that it is given back whatever comes.
    const SignalStop signals;
    // Held for the whole command, so no extraction slips in between its files.
    // A folder that cannot hold the lock cannot take the copies either: each
    // file then fails on its own line, naming the reason.
    DestinationLock lock;
    if (lock.Acquire(job.destination) == DestinationLockOutcome::InUse) {
        PrintDiagnostic(kDestinationInUseMessage);
        return kExitFailed;
    }
    return ConvertAll(job, signals);
}

} // namespace kelsit::cli
