#include "LoggerRootOption.h"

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

} // namespace kelsit::cli
