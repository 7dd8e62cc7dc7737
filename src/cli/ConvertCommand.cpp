// kelsit-cli convert: stores and converts data files the way an extraction
// does, one file after the other, into one destination folder.

#include "Commands.h"
#include "ConvertDataFile.h"
#include "Diagnostics.h"
#include "LocalTimeSetting.h"
#include "OptionParser.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace kelsit::cli {
namespace {

// The worker's rule: a source goes only after its conversion reported success,
// which means its copy is complete and durable. A source that is itself the
// stored copy (converted into its own folder) stays.
bool DeleteSource(const std::string& source, const std::string& storedCopy) {
    std::error_code error;
    if (std::filesystem::equivalent(source, storedCopy, error)) {
        PrintFileDiagnostic("not deleted, it is the stored copy", source, 0);
        return true;
    }
    if (::unlink(source.c_str()) != 0) {
        PrintFileDiagnostic("cannot delete", source, errno);
        return false;
    }
    return true;
}

} // namespace

int RunConvert(const Arguments& arguments) {
    bool extractOnly = false;
    bool utc = false;
    bool deleteSource = false;
    std::string destination;
    OptionParser parser("convert", "[--extract-only] [--delete-source] [--utc] --to DIR FILE...",
                        "Copies each logger data FILE into DIR under a name made from its header\n"
                        "(station series, chainage, start date and time) and converts it into the\n"
                        "HDR, RKM, WAV and GPS CSV files (and COMPOSITE for firmware 1.11 on).");
    parser.Value("--to", "DIR", destination, "destination folder (must exist)")
        .Flag("--extract-only", extractOnly, "store the copies only, write no CSV files")
        .Flag("--delete-source", deleteSource,
              "delete each FILE once its copy (and CSV files) are stored and flushed")
        .Flag("--utc", utc, "date and time in the names in UTC instead of local time")
        .Notes("Prints one line per file: the stored copy's path, or the file and its\n"
               "result code. Exit status: 0 all files done, 1 some failed, 2 usage error.");
    std::vector<std::string> files;
    if (auto status = parser.Parse(arguments, files))
        return *status;
    if (destination.empty())
        return parser.UsageError("no destination folder: give --to DIR");
    if (files.empty())
        return parser.UsageError("no data file given");
    if (destination.back() != '/')
        destination += '/';
    if (utc)
        SwitchLocalTimeToUtc();

    int status = kExitOk;
    for (const std::string& file : files) {
        std::string storedCopy;
        const ConversionResult result =
            ConvertDataFileReportingCopy(file, destination, extractOnly ? 0 : 1, storedCopy);
        if (result == kConversionOk) {
            std::printf("%s\n", storedCopy.c_str());
            if (deleteSource && !DeleteSource(file, storedCopy))
                status = kExitFailed;
        } else {
            std::printf("%s: failed (%li)\n", file.c_str(), static_cast<long>(result));
            status = kExitFailed;
        }
        std::fflush(stdout);
    }
    return status;
}

} // namespace kelsit::cli
