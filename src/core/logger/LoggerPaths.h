#pragma once
// Where the logger's drive is and whether a folder lies on it, the same for
// every front end.

#include "logger/DriveTable.h"

#include <memory>
#include <optional>
#include <string>

namespace kelsit {

// The drives the logger is looked for on: the --logger-root folder first when
// one is given (a copy of the logger's card), then the computer's own.
std::shared_ptr<const DriveTable> MakeLoggerDriveTable(const std::optional<std::string>& loggerRoot);

// True when folder names an existing folder (a --logger-root must).
bool IsExistingFolder(const std::string& folder);

// A path's canonical form without a trailing separator: links and ".." resolved
// as far as the path exists, the parts that do not exist yet taken as written.
std::string CanonicalPathText(const std::string& path);

// True when destination is the logger's root or lies below it, decided on
// canonical paths, so a link or ".." cannot lead back onto the logger.
bool LiesOnLoggerDrive(const std::string& destination, const std::string& loggerRoot);

} // namespace kelsit
