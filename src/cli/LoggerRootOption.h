#pragma once
// The "--logger-root DIR" option of the commands that work on the logger's drive:
// DIR stands in for the logger (a copy of its card), ahead of the real drives.

#include "DriveTable.h"
#include "OptionParser.h"

#include <memory>
#include <optional>
#include <string>

namespace kelsit::cli {

// Adds --logger-root DIR to the command's options.
void AddLoggerRootOption(OptionParser& parser, std::optional<std::string>& folder);

// After parsing: false, with a usage error reported, when the folder given is not a folder.
bool LoggerRootIsUsable(const OptionParser& parser, const std::optional<std::string>& folder);

// The drives the logger is looked for on: folder first when given, then the computer's.
std::shared_ptr<const DriveTable> MakeCommandDriveTable(const std::optional<std::string>& loggerRoot);

} // namespace kelsit::cli
