#pragma once
// The "--logger-root DIR" option of the commands that work on the logger's drive:
// DIR stands in for the logger (a copy of its card), ahead of the real drives.

#include "OptionParser.h"
#include "logger/LoggerPaths.h"

#include <optional>
#include <string>

namespace kelsit::cli {

// Adds --logger-root DIR to the command's options.
void AddLoggerRootOption(OptionParser& parser, std::optional<std::string>& folder);

// After parsing: false, with a usage error reported, when the folder given is not a folder.
bool LoggerRootIsUsable(const OptionParser& parser, const std::optional<std::string>& folder);

// The logger's mount point (ending in "/"): folder first, then the real
// drives; nullopt when no logger is attached.
std::optional<std::string> FindLoggerRoot(const std::optional<std::string>& folder);
// The same, with "Could not find RKM1 attached to system!" reported when none is found.
std::optional<std::string> LocateLoggerOrReport(const std::optional<std::string>& folder);

// True, with the refusal reported, when destination lies on the drive of the
// logger found (loggerRoot first): copies stored there are not where they are
// looked for, and a deleted source would leave its only copy on the logger.
bool DestinationIsOnLogger(const std::optional<std::string>& loggerRoot, const std::string& destination);

} // namespace kelsit::cli
