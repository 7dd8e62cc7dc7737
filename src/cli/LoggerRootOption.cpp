#include "LoggerRootOption.h"

#include <filesystem>

namespace kelsit::cli {

void AddLoggerRootOption(OptionParser& parser, std::optional<std::string>& folder) {
    parser.Value("--logger-root", "DIR", folder,
                 "take folder DIR as the logger's drive, ahead of the real drives");
}

bool LoggerRootIsUsable(const OptionParser& parser, const std::optional<std::string>& folder) {
    std::error_code error;
    if (folder && !std::filesystem::is_directory(*folder, error)) {
        parser.UsageError("--logger-root: '" + *folder + "' is not a folder");
        return false;
    }
    return true;
}

std::shared_ptr<const DriveTable> MakeCommandDriveTable(const std::optional<std::string>& loggerRoot) {
    if (loggerRoot)
        return MakeFolderFirstDriveTable(*loggerRoot, MakeSystemDriveTable());
    return MakeSystemDriveTable();
}

} // namespace kelsit::cli
