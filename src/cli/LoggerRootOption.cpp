#include "LoggerRootOption.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace kelsit::cli {

bool TakeLoggerRootOption(Arguments& arguments, std::optional<std::string>& folder) {
    constexpr std::string_view kOption = "--logger-root";
    Arguments rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == kOption) {
            if (i + 1 == arguments.size()) {
                std::fprintf(stderr, "kelsit-cli: --logger-root needs a folder\n");
                return false;
            }
            folder = arguments[++i];
        } else if (argument.starts_with(std::string(kOption) + "=")) {
            folder = argument.substr(kOption.size() + 1);
        } else {
            rest.push_back(argument);
        }
    }
    std::error_code error;
    if (folder && !std::filesystem::is_directory(*folder, error)) {
        std::fprintf(stderr, "kelsit-cli: --logger-root: '%s' is not a folder\n", folder->c_str());
        return false;
    }
    arguments = std::move(rest);
    return true;
}

std::shared_ptr<const DriveTable> MakeCommandDriveTable(const std::optional<std::string>& loggerRoot) {
    if (loggerRoot)
        return MakeFolderFirstDriveTable(*loggerRoot, MakeSystemDriveTable());
    return MakeSystemDriveTable();
}

} // namespace kelsit::cli
