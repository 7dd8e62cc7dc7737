// kelsit-cli extract: the extraction tool's run from a terminal.

#include "Commands.h"
#include "Diagnostics.h"
#include "ExtractProgress.h"
#include "LoggerRootOption.h"
#include "SignalStop.h"
#include "StandardOutput.h"
#include "base/UserTexts.h"
#include "io/Console.h"
#include "io/FileManager.h"
#include "io/FileSync.h"
#include "io/StopSignals.h"
#include "jobs/ExtractionWorker.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stop_token>
#include <string>
#include <unistd.h>

namespace kelsit::cli {

namespace {

struct ExtractOptions {
    std::optional<std::string> loggerRoot;
    std::string destination;
    bool convert = false;
    bool deleteSource = false;
    bool openDestination = false;
    bool utc = false;
    bool quiet = false;
};

// Waits for the end of the run as the dialog's timer does, turning a signal
// (Ctrl-C, a closed terminal, a logout) into a stop at once. On a terminal one
// progress line is redrawn in place; else each finished file gets its own line.
void WatchRun(ExtractionWorker& worker, ExtractProgress& progress, bool quiet, const SignalStop& signals) {
    const bool terminal = !quiet && ::isatty(STDOUT_FILENO);
    // The signal's own thread asks for the stop the moment it comes: a look
    // between two waits of this loop could come after a whole file was done.
    const std::stop_callback stopAtOnce(signals.Token(), [&worker] { worker.RequestStopNow(); });
    while (!worker.HasFinished()) {
        const std::string finished = progress.TakeFinishedLines();
        if (terminal)
            std::printf("\r%s\033[K", progress.ProgressLine(worker.Poll()).c_str());
        else if (!quiet)
            std::fputs(finished.c_str(), stdout);
        FlushStandardOutput();
        worker.WaitUntilFinished(std::chrono::milliseconds(100));
    }
    if (terminal)
        std::fputs("\r\033[K", stdout);
    else if (!quiet)
        std::fputs(progress.TakeFinishedLines().c_str(), stdout);
    FlushStandardOutput();
}

// The debug console's lines during a run. The line per data file only repeats
// what the progress shows, so --quiet leaves it out; on a terminal each line
// first clears the progress line it would otherwise run into.
ConsoleSink ExtractConsoleSink(bool quiet, bool progressOnTerminal) {
    const bool clearFirst = progressOnTerminal && ::isatty(STDERR_FILENO);
    return [quiet, clearFirst](std::string_view line) {
        if (quiet && line.starts_with("File: "))
            return;
        if (clearFirst) {
            std::string cleared = "\r\033[K";
            cleared.append(line);
            WriteAll(STDERR_FILENO, cleared.data(), cleared.size());
            return;
        }
        WriteAll(STDERR_FILENO, line.data(), line.size());
    };
}

// True when program is an executable file in one of the PATH folders.
bool ProgramOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry is the current folder. (Built in one go: assigning "."
        // afterwards trips GCC 12's -Wrestrict false alarm under _FORTIFY_SOURCE.)
        const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        if (::access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The file manager is a desktop extra: without xdg-open the run still counts,
// but the user who asked for --open hears why nothing opened.
bool OpenDestination(const std::string& folder) {
    if (!ProgramOnPath("xdg-open")) {
        PrintDiagnostic("warning: xdg-open not found (package xdg-utils): '" + folder + "' not opened");
        return false;
    }
    if (!OpenFolderInFileManager(folder)) {
        PrintDiagnostic("warning: could not start xdg-open: '" + folder + "' not opened");
        return false;
    }
    return true;
}

} // namespace

int RunExtract(const Arguments& arguments) {
    ExtractOptions options;
    OptionParser parser(
        "extract", "[--logger-root DIR] --to DEST [--convert] [--delete-source] [--open] [--utc] [--quiet]",
        "Copies every data file off the RKM1 logger's drive into folder DEST.");
    AddLoggerRootOption(parser, options.loggerRoot);
    parser
        .Value("--to", "DEST", options.destination,
               "destination folder, made when missing; not on the logger's drive")
        .Flag("--convert", options.convert, "also write the CSV files of each data file")
        .Flag("--delete-source", options.deleteSource,
              "delete each data file from the logger once it is through")
        .Flag("--open", options.openDestination, "open DEST in the desktop's file manager afterwards")
        .Flag("--utc", options.utc, "date and time in the file names in UTC, not local time")
        .Flag("--quiet", options.quiet, "print no progress, file lines or summary; only problems")
        .Notes("On a terminal a progress line shows the file in work, the bytes done (also\n"
               "within the file in work) and the rate;\n"
               "otherwise each finished file gets a line (SOURCE -> STORED COPY). A summary line\n"
               "ends the run. Standard error shows the debug console's lines and any problem;\n"
               "--quiet leaves out their File: lines.\n"
               "Ctrl-C, SIGTERM or SIGHUP (a closed terminal, a logout) stop the run at once: the\n"
               "file in work is cut short, its CSV files are removed, it stays on the logger and\n"
               "no source is deleted any more. Exit status: 0 done, 1 failed (also when a source\n"
               "could not be deleted), 2 usage, 128 + the signal when stopped by one (130 Ctrl-C,\n"
               "143 SIGTERM, 129 SIGHUP).");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    if (!operands.empty())
        return parser.UsageError("unexpected argument '" + operands[0] + "'");
    if (options.destination.empty())
        return parser.UsageError("no destination folder: give --to DEST");
    if (!LoggerRootIsUsable(parser, options.loggerRoot))
        return kExitUsage;

    const std::optional<std::string> root = LocateLoggerOrReport(options.loggerRoot);
    if (!root)
        return kExitFailed;
    std::string destination = CanonicalPathText(options.destination);
    if (LiesOnLoggerDrive(destination, *root)) {
        PrintDiagnostic(kDestinationOnLoggerMessage);
        return kExitFailed;
    }
    if (!CreateFoldersDurably(destination)) {
        PrintFileDiagnostic("cannot make folder", destination, errno);
        return kExitFailed;
    }

    auto progress = std::make_shared<ExtractProgress>(MeasureExtractionScope(*root), options.convert);
    auto convert = [progress](const std::string& source, const std::string& folder, int toCsv,
                              NameStampZone nameStamps, std::atomic<std::uint64_t>* bytesCopied,
                              std::stop_token stop) {
        std::string storedCopy;
        const ConversionResult result = ConvertDataFileReportingCopy(
            source, folder, toCsv, nameStamps, storedCopy, kTemporaryCopyName, bytesCopied, std::move(stop));
        // The finished file now counts whole; its bytes must not count twice.
        bytesCopied->store(0);
        progress->RecordAttempt(source, result, storedCopy);
        return result;
    };
    auto worker = ExtractionWorker::Create(convert, OpenDestination);
    ExtractionRequest request;
    request.loggerRoot = *root;
    request.destination = destination == "/" ? destination : destination + "/";
    request.convert = options.convert;
    request.deleteSource = options.deleteSource;
    request.openDestination = options.openDestination;
    request.nameStamps =
        std::make_shared<NameStampChoice>(options.utc ? NameStampZone::Utc : NameStampZone::Local);

    SetConsoleSink(ExtractConsoleSink(options.quiet, !options.quiet && ::isatty(STDOUT_FILENO)));
    const SignalStop signals;
    if (worker->Start(request) != ExtractionStart::Started) {
        PrintDiagnostic("could not start the extraction");
        return kExitFailed;
    }
    WatchRun(*worker, *progress, options.quiet, signals);
    SetConsoleSink(FdConsoleSink(STDERR_FILENO));
    const ExtractionOutcome outcome = worker->Outcome();
    const bool failed = outcome.end == ExtractionEnd::Failed;
    progress->Finish(failed);
    if (!options.quiet)
        std::printf("%s\n", progress->Summary().c_str());

    // Asked to empty the logger and it is not: that must not look like success.
    const int kept = outcome.keptSources;
    if (kept > 0)
        PrintDiagnostic(std::to_string(kept) + (kept == 1 ? " source file" : " source files") +
                        " kept on the logger");
    if (failed)
        PrintDiagnostic(outcome.text);
    if (const int signal = signals.Signal(); signal != 0) {
        PrintDiagnostic(StoppedBySignalText(signal, outcome.cutShort));
        return SignalExitStatus(signal);
    }
    return failed || kept > 0 ? kExitFailed : kExitOk;
}

} // namespace kelsit::cli
