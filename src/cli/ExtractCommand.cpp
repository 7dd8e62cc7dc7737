// kelsit-cli extract: the extraction tool's run from a terminal.

#include "Commands.h"
#include "Diagnostics.h"
#include "ExtractionWorker.h"
#include "LocalTimeSetting.h"
#include "LoggerDrive.h"
#include "LoggerRootOption.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace kelsit::cli {

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

struct ExtractOptions {
    std::optional<std::string> loggerRoot;
    std::string destination;
    bool convert = false;
    bool deleteSource = false;
    bool openDestination = false;
    bool utc = false;
};

// A path's canonical form without a trailing separator; parts that do not exist
// yet are taken as written.
std::string CanonicalText(const std::string& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        canonical = fs::absolute(path).lexically_normal();
    std::string text = canonical.string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

bool IsInside(const std::string& path, const std::string& folder) {
    return path == folder || folder == "/" || path.starts_with(folder + "/");
}

// Waits for the end of the run as the dialog's timer does, showing the file in
// work and turning Ctrl-C into a stop request.
void WatchRun(ExtractionWorker& worker) {
    std::string shown;
    bool stopAsked = false;
    while (!(worker.m_idleEvent.IsSet() && worker.m_stopEvent.IsSet())) {
        if (g_interrupted && !stopAsked) {
            worker.m_stopEvent.Set();
            stopAsked = true;
            PrintDiagnostic("stopping after the file in work");
        }
        std::string current = worker.CurrentFile();
        if (current != shown) {
            std::printf("In work: %s\n", current.c_str());
            std::fflush(stdout);
            shown = current;
        }
        worker.m_idleEvent.Wait(std::chrono::milliseconds(100));
    }
}

} // namespace

int RunExtract(const Arguments& arguments) {
    ExtractOptions options;
    OptionParser parser("extract", "[--logger-root DIR] --to DEST [OPTION]...",
                        "Copies every data file off the RKM1 logger's drive into folder DEST.");
    AddLoggerRootOption(parser, options.loggerRoot);
    parser.Value("--to", "DEST", options.destination, "destination folder, made when missing; not on the logger's drive")
        .Flag("--convert", options.convert, "also write the CSV files of each data file")
        .Flag("--delete-source", options.deleteSource, "delete each data file from the logger once it is through")
        .Flag("--open", options.openDestination, "open DEST in the desktop's file manager afterwards")
        .Flag("--utc", options.utc, "date and time in the file names in UTC, not local time")
        .Notes("Ctrl-C stops after the file in work. Exit status: 0 done, 1 failed, 2 usage, 130 stopped.");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    if (!operands.empty())
        return parser.UsageError("unexpected argument '" + operands[0] + "'");
    if (options.destination.empty())
        return parser.UsageError("no destination folder: give --to DEST");
    if (!LoggerRootIsUsable(parser, options.loggerRoot))
        return kExitUsage;

    LoggerDrive drive(MakeCommandDriveTable(options.loggerRoot));
    drive.Locate();
    if (!drive.m_found) {
        PrintDiagnostic("Could not find RKM1 attached to system!");
        return kExitFailed;
    }
    std::string destination = CanonicalText(options.destination);
    if (IsInside(destination, CanonicalText(drive.m_rootPath))) {
        PrintDiagnostic("Can't extract files back to RKM1!");
        return kExitFailed;
    }
    std::error_code error;
    fs::create_directories(destination, error);
    if (!error && !fs::is_directory(destination, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        PrintFileDiagnostic("cannot make folder", destination, error.value());
        return kExitFailed;
    }
    if (options.utc)
        SwitchLocalTimeToUtc();

    auto worker = ExtractionWorker::Create();
    worker->m_convert = options.convert ? 1 : 0;
    worker->m_sourceRoot = drive.m_rootPath;
    worker->m_destination = destination == "/" ? destination : destination + "/";
    worker->m_deleteSource = options.deleteSource ? 1 : 0;
    worker->m_openDestination = options.openDestination ? 1 : 0;
    worker->m_error = 0;
    worker->m_errorText.clear();

    // Ctrl-C goes to this thread only: the worker starts with it blocked.
    g_interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
    worker->StartWorker();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    // A start that failed leaves the worker idle with no end mark.
    if (worker->m_idleEvent.IsSet() && !worker->m_stopEvent.IsSet()) {
        PrintDiagnostic("could not start the extraction");
        return kExitFailed;
    }
    WatchRun(*worker);
    std::signal(SIGINT, SIG_DFL);

    if (worker->m_error) {
        PrintDiagnostic(worker->m_errorText);
        return kExitFailed;
    }
    return g_interrupted ? 130 : kExitOk;
}

} // namespace kelsit::cli
