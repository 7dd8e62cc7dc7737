#include "LoggerRootOption.h"

#include "Diagnostics.h"
#include "base/UserTexts.h"
#include "logger/LoggerDrive.h"
#include "logger/LoggerPaths.h"

namespace kelsit::cli {

// The parser keeps a reference to folder, so the caller's variable must outlive the call to Parse.
void AddLoggerRootOption(OptionParser& parser, std::optional<std::string>& folder) {
    parser.Value("--logger-root", "DIR", folder,
                 "take folder DIR as the logger's drive, ahead of the real drives");
}

bool LoggerRootIsUsable(const OptionParser& parser, const std::optional<std::string>& folder) {
    if (folder && !IsExistingFolder(*folder)) {
        parser.UsageError("--logger-root: '" + *folder + "' is not a folder");
        return false;
    }
    return true;
}

std::optional<std::string> FindLoggerRoot(const std::optional<std::string>& folder) {
    LoggerDrive drive(MakeLoggerDriveTable(folder));
    drive.Locate();
    // m_found and m_rootPath are read only after Locate has run, as they hold its result.
    if (!drive.m_found)
        return std::nullopt;
    return drive.m_rootPath;
}

std::optional<std::string> LocateLoggerOrReport(const std::optional<std::string>& folder) {
    std::optional<std::string> root = FindLoggerRoot(folder);
    if (!root)
        PrintDiagnostic(kLoggerNotFoundMessage);
    return root;
}

bool DestinationIsOnLogger(const std::optional<std::string>& loggerRoot, const std::string& destination) {
    const std::optional<std::string> root = FindLoggerRoot(loggerRoot);
    // With no logger found there is no drive the destination could lie on, so the answer is false
    // and nothing is reported.
    if (!root || !LiesOnLoggerDrive(destination, *root))
        return false;
    PrintDiagnostic(kDestinationOnLoggerMessage);
    PrintDiagnostic("'" + destination + "' lies on the logger's drive '" + *root + "'");
    return true;
}

} // namespace kelsit::cli
