// kelsit-cli convert: stores and converts data files the way an extraction
// does, one file after the other, into one destination folder.

#include "Commands.h"
#include "ConvertDataFile.h"
#include "DestinationLock.h"
#include "LocalTimeSetting.h"

#include <cstdio>
#include <string_view>

namespace kelsit::cli {
namespace {

constexpr const char* kUsage = "Usage: kelsit-cli convert [--extract-only] [--utc] --to DIR FILE...\n"
                               "\n"
                               "Copies each logger data FILE into DIR under a name made from its header\n"
                               "(station series, chainage, start date and time) and converts it into the\n"
                               "HDR, RKM, WAV and GPS CSV files (and COMPOSITE for firmware 1.11 on).\n"
                               "\n"
                               "  --to DIR        destination folder (must exist)\n"
                               "  --extract-only  store the copies only, write no CSV files\n"
                               "  --utc           date and time in the names in UTC instead of local time\n"
                               "  --help          show this help\n"
                               "  --version       show the version\n"
                               "\n"
                               "Prints one line per file: the stored copy's path, or the file and its\n"
                               "result code. Exit status: 0 all files done, 1 some failed, 2 usage error.\n";

int UsageError(const char* message, const std::string& detail = std::string()) {
    std::fprintf(stderr, "kelsit-cli convert: %s%s\n\n%s", message, detail.c_str(), kUsage);
    return kExitUsage;
}

} // namespace

int RunConvert(const Arguments& arguments) {
    bool extractOnly = false;
    bool utc = false;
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

    // Held for the whole command, so no extraction slips in between its files.
    DestinationLock lock;
    if (lock.Acquire(destination) == DestinationLockOutcome::InUse) {
        std::fprintf(stderr, "kelsit-cli convert: %s\n", kDestinationInUseMessage);
        return kExitFailed;
    }
    int status = kExitOk;
    for (const std::string& file : files) {
        std::string storedCopy;
        const ConversionResult result =
            ConvertDataFileReportingCopy(file, destination, extractOnly ? 0 : 1, storedCopy);
        if (result == kConversionOk) {
            std::printf("%s\n", storedCopy.c_str());
        } else {
            std::printf("%s: failed (%li)\n", file.c_str(), static_cast<long>(result));
            status = kExitFailed;
        }
        std::fflush(stdout);
    }
    return status;
}

} // namespace kelsit::cli
