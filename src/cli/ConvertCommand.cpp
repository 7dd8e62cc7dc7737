// kelsit-cli convert: stores and converts data files the way an extraction
// does, into one destination folder, several at once on several cores.

#include "Commands.h"
#include "ConvertDataFile.h"
#include "LocalTimeSetting.h"

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sched.h>
#include <string_view>
#include <system_error>
#include <thread>

namespace kelsit::cli {
namespace {

constexpr const char* kUsage = "Usage: kelsit-cli convert [--extract-only] [--utc] [-j N] --to DIR FILE...\n"
                               "\n"
                               "Copies each logger data FILE into DIR under a name made from its header\n"
                               "(station series, chainage, start date and time) and converts it into the\n"
                               "HDR, RKM, WAV and GPS CSV files (and COMPOSITE for firmware 1.11 on).\n"
                               "\n"
                               "  --to DIR        destination folder (must exist)\n"
                               "  --extract-only  store the copies only, write no CSV files\n"
                               "  --utc           date and time in the names in UTC instead of local time\n"
                               "  -j, --jobs N    convert N files at once (default: the number of cores);\n"
                               "                  each uses its own temporary copy in DIR: temp.bin,\n"
                               "                  temp-2.bin, ... (left there when its file fails)\n"
                               "  --help          show this help\n"
                               "  --version       show the version\n"
                               "\n"
                               "Prints one line per file, in the order given: the stored copy's path, or\n"
                               "the file and its result code. Exit status: 0 all files done, 1 some\n"
                               "failed, 2 usage error.\n";

int UsageError(const char* message, const std::string& detail = std::string()) {
    std::fprintf(stderr, "kelsit-cli convert: %s%s\n\n%s", message, detail.c_str(), kUsage);
    return kExitUsage;
}

// The cores this process may run on.
unsigned AvailableCores() {
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    return 1;
}

bool ParseJobs(const std::string& text, unsigned& jobs) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    return error == std::errc() && end == text.data() + text.size() && jobs >= 1 && jobs <= 256;
}

struct FileOutcome {
    bool done = false;
    ConversionResult result = kConversionOk;
    std::string storedCopy;
};

// Converts every file with `jobs` workers, each with a temporary copy of its
// own, and prints the outcomes in the order of the files.
int ConvertAll(const std::vector<std::string>& files, const std::string& destination, int convert,
               unsigned jobs) {
    std::vector<FileOutcome> outcomes(files.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t next = 0;
    auto work = [&](unsigned worker) {
        const std::string temporaryName =
            worker == 0 ? std::string(kTemporaryCopyName) : "temp-" + std::to_string(worker + 1) + ".bin";
        for (;;) {
            std::size_t index;
            {
                std::lock_guard lock(mutex);
                if (next == files.size())
                    return;
                index = next++;
            }
            FileOutcome outcome;
            outcome.result = ConvertDataFileReportingCopy(files[index], destination, convert,
                                                          outcome.storedCopy, temporaryName);
            outcome.done = true;
            {
                std::lock_guard lock(mutex);
                outcomes[index] = std::move(outcome);
            }
            finished.notify_one();
        }
    };
    // This thread prints while the workers convert, so each line shows as soon
    // as its file and every file before it are done.
    std::vector<std::thread> workers;
    for (unsigned worker = 0; worker < jobs && worker < files.size(); ++worker) {
        try {
            workers.emplace_back(work, worker);
        } catch (const std::system_error&) {
            break; // the workers running take the rest
        }
    }
    if (workers.empty())
        work(0);

    int status = kExitOk;
    for (std::size_t index = 0; index < files.size(); ++index) {
        FileOutcome outcome;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return outcomes[index].done; });
            outcome = std::move(outcomes[index]);
        }
        if (outcome.result == kConversionOk) {
            std::printf("%s\n", outcome.storedCopy.c_str());
        } else {
            std::printf("%s: failed (%li)\n", files[index].c_str(), static_cast<long>(outcome.result));
            status = kExitFailed;
        }
        std::fflush(stdout);
    }
    for (std::thread& worker : workers)
        worker.join();
    return status;
}

} // namespace

int RunConvert(const Arguments& arguments) {
    bool extractOnly = false;
    bool utc = false;
    unsigned jobs = AvailableCores();
    std::string destination;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (argument == "--version") {
            std::printf("kelsit-cli %s\n", KELSIT_VERSION);
            return kExitOk;
        } else if (argument == "--extract-only") {
            extractOnly = true;
        } else if (argument == "--utc") {
            utc = true;
        } else if (argument == "--to") {
            if (i + 1 >= arguments.size())
                return UsageError("--to needs a folder");
            destination = arguments[++i];
        } else if (argument.rfind("--to=", 0) == 0) {
            destination = argument.substr(5);
        } else if (argument == "-j" || argument == "--jobs") {
            if (i + 1 >= arguments.size())
                return UsageError(argument.c_str(), " needs a number of files at once");
            if (!ParseJobs(arguments[++i], jobs))
                return UsageError("not a number of jobs: ", arguments[i]);
        } else if (argument.rfind("--jobs=", 0) == 0 ||
                   (argument.rfind("-j", 0) == 0 && argument.size() > 2)) {
            const std::string value = argument.substr(argument[1] == 'j' ? 2 : 7);
            if (!ParseJobs(value, jobs))
                return UsageError("not a number of jobs: ", value);
        } else {
            return UsageError("unknown option ", argument);
        }
    }
    if (destination.empty())
        return UsageError("no destination folder (--to DIR)");
    if (files.empty())
        return UsageError("no data file given");
    if (destination.back() != '/')
        destination += '/';
    if (utc)
        SwitchLocalTimeToUtc();

    return ConvertAll(files, destination, extractOnly ? 0 : 1, jobs);
}

} // namespace kelsit::cli
