/*
 * Chooses the drives searched for the logger and compares folders with its root as canonical text,
 * without throwing for paths that do not exist.
 */
#include "logger/LoggerPaths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kelsit {

std::shared_ptr<const DriveTable> MakeLoggerDriveTable(const std::optional<std::string>& loggerRoot) {
    if (loggerRoot)
        return MakeFolderFirstDriveTable(*loggerRoot, MakeSystemDriveTable());
    return MakeSystemDriveTable();
}

bool IsExistingFolder(const std::string& folder) {
    std::error_code error;
    return fs::is_directory(folder, error);
}

std::string CanonicalPathText(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error)
        canonical = absolute.lexically_normal();
    std::string text = canonical.string();
    // Stops at one character so that "/" itself survives.
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

bool LiesOnLoggerDrive(const std::string& destination, const std::string& loggerRoot) {
    const std::string path = CanonicalPathText(destination);
    const std::string root = CanonicalPathText(loggerRoot);
    // The added slash keeps "/mnt/card2" from passing as below "/mnt/card". A root of "/" needs
    // its own test, since it would become "//", which no canonical path starts with.
    return path == root || root == "/" || path.starts_with(root + "/");
}

} // namespace kelsit
