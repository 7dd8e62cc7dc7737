// kelsit-cli extract: the extraction tool's run from a terminal.

#include "Commands.h"
#include "ExtractionWorker.h"
#include "FileSync.h"
#include "LocalTimeSetting.h"
#include "LoggerDrive.h"
#include "LoggerRootOption.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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

void PrintExtractUsage(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: kelsit-cli extract [--logger-root DIR] --to DEST [--convert] [--delete-source] [--open]"
        " [--utc]\n"
        "Copies every data file off the RKM1 logger's drive into folder DEST.\n\n"
        "%s"
        "  --to DEST          destination folder, made when missing; not on the logger's drive\n"
        "  --convert          also write the CSV files of each data file\n"
        "  --delete-source    delete each data file from the logger once it is through\n"
        "  --open             open DEST in the desktop's file manager afterwards\n"
        "  --utc              date and time in the file names in UTC, not local time\n\n"
        "Ctrl-C stops after the file in work. Exit status: 0 done, 1 failed (also when a source\n"
        "could not be deleted), 2 usage, 130 stopped.\n",
        kLoggerRootUsage);
}

struct ExtractOptions {
    std::optional<std::string> loggerRoot;
    std::string destination;
    int convert = 0;
    int deleteSource = 0;
    int openDestination = 0;
    bool utc = false;
};

// 0 when parsed, else the exit status to return.
int ParseOptions(const Arguments& arguments, ExtractOptions& options, bool& help) {
    Arguments rest = arguments;
    if (!TakeLoggerRootOption(rest, options.loggerRoot))
        return kExitUsage;
    bool haveDestination = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& word = rest[i];
        if (word == "--help" || word == "-h") {
            help = true;
        } else if (word == "--to" && i + 1 < rest.size()) {
            options.destination = rest[++i];
            haveDestination = true;
        } else if (word.starts_with("--to=")) {
            options.destination = word.substr(5);
            haveDestination = true;
        } else if (word == "--convert") {
            options.convert = 1;
        } else if (word == "--delete-source") {
            options.deleteSource = 1;
        } else if (word == "--open") {
            options.openDestination = 1;
        } else if (word == "--utc") {
            options.utc = true;
        } else {
            std::fprintf(stderr, "kelsit-cli extract: unexpected argument '%s'\n", word.c_str());
            return kExitUsage;
        }
    }
    if (help)
        return 0;
    if (!haveDestination || options.destination.empty()) {
        std::fprintf(stderr, "kelsit-cli extract: --to DEST is required\n");
        return kExitUsage;
    }
    return 0;
}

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
            std::fprintf(stderr, "kelsit-cli extract: stopping after the file in work\n");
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
    bool help = false;
    if (int status = ParseOptions(arguments, options, help)) {
        PrintExtractUsage(stderr);
        return status;
    }
    if (help) {
        PrintExtractUsage(stdout);
        return kExitOk;
    }

    LoggerDrive drive(MakeCommandDriveTable(options.loggerRoot));
    drive.Locate();
    if (!drive.m_found) {
        std::fprintf(stderr, "Could not find RKM1 attached to system!\n");
        return kExitFailed;
    }
    std::string destination = CanonicalText(options.destination);
    if (IsInside(destination, CanonicalText(drive.m_rootPath))) {
        std::fprintf(stderr, "Can't extract files back to RKM1!\n");
        return kExitFailed;
    }
    if (!CreateFoldersDurably(destination)) {
        const int error = errno;
        std::fprintf(stderr, "kelsit-cli extract: cannot make folder '%s': %s\n", destination.c_str(),
                     std::strerror(error));
        return kExitFailed;
    }
    if (options.utc)
        SwitchLocalTimeToUtc();

    auto worker = ExtractionWorker::Create();
    worker->m_convert = options.convert;
    worker->m_sourceRoot = drive.m_rootPath;
    worker->m_destination = destination == "/" ? destination : destination + "/";
    worker->m_deleteSource = options.deleteSource;
    worker->m_openDestination = options.openDestination;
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
        std::fprintf(stderr, "kelsit-cli extract: could not start the extraction\n");
        return kExitFailed;
    }
    WatchRun(*worker);
    std::signal(SIGINT, SIG_DFL);

    // Asked to empty the logger and it is not: that must not look like success.
    const int kept = worker->m_keptSources;
    if (kept > 0)
        std::fprintf(stderr, "kelsit-cli extract: %d source file%s kept on the logger\n", kept, kept == 1 ? "" : "s");
    if (worker->m_error) {
        std::fprintf(stderr, "%s\n", worker->m_errorText.c_str());
        return kExitFailed;
    }
    if (kept > 0)
        return kExitFailed;
    return g_interrupted ? 130 : kExitOk;
}

} // namespace kelsit::cli
