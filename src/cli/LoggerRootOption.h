#pragma once
// The "--logger-root DIR" option of the commands that work on the logger's drive:
// DIR stands in for the logger (a copy of its card), ahead of the real drives.

#include "Commands.h"
#include "DriveTable.h"

#include <memory>
#include <optional>
#include <string>

namespace kelsit::cli {

// One usage line for the command's --help.
inline constexpr const char* kLoggerRootUsage =
    "  --logger-root DIR  take folder DIR as the logger's drive, ahead of the real drives\n";

// Takes every "--logger-root DIR" and "--logger-root=DIR" out of arguments (the
// last one wins). False, with a message on standard error, when DIR is missing
// or is not a folder.
bool TakeLoggerRootOption(Arguments& arguments, std::optional<std::string>& folder);

// The drives the logger is looked for on: folder first when given, then the computer's.
std::shared_ptr<const DriveTable> MakeCommandDriveTable(const std::optional<std::string>& loggerRoot);

} // namespace kelsit::cli
