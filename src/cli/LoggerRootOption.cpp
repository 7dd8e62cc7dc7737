#include "LoggerRootOption.h"

#include "Diagnostics.h"
#include "base/UserTexts.h"
#include "logger/LoggerDrive.h"
#include "logger/LoggerPaths.h"

namespace kelsit::cli {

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

bool DestinationIsOnLogger(const std::optional<std::string>& loggerRoot, const std::string& destination) {
    LoggerDrive drive(MakeLoggerDriveTable(loggerRoot));
    drive.Locate();
    if (!drive.m_found || !LiesOnLoggerDrive(destination, drive.m_rootPath))
        return false;
    PrintDiagnostic(kDestinationOnLoggerMessage);
    PrintDiagnostic("'" + destination + "' lies on the logger's drive '" + drive.m_rootPath + "'");
    return true;
}

} // namespace kelsit::cli
