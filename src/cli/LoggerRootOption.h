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

} // namespace kelsit::cli
