#pragma once
// Where recordings are: the logger's data folders and files, walked in the
// extraction's order, and the data files and stored copies under folders a
// user names.

#include <functional>
#include <string>
#include <vector>

namespace kelsit {

// Folders directly under the logger's root, and data files directly in them.
inline constexpr const char* kDataFolderPattern = "S???????.";
inline constexpr const char* kDataFilePattern = "DRVX????.rkm";

// What a visitor of the walk tells it after a step.
enum class WalkStep { Continue, End };

// The steps of the walk over the logger's data folders and files. Any may be
// left empty: files and unreadable listings then continue the walk, and
// nothing stops it.
struct LoggerWalkVisitor {
    // A data file (full path), in directory order.
    std::function<WalkStep(const std::string& filePath)> file;
    // A data folder whose listing has ended; name is its entry under the root.
    std::function<void(const std::string& folderPath, const std::string& name)> folderDone;
    // A listing that could not be read (whole or in part): the root (as given)
    // or a data folder.
    std::function<WalkStep(const std::string& folderPath)> unreadable;
    // Asked after each entry that has a successor, in either listing: true
    // ends that listing there.
    std::function<bool()> stopRequested;
};

enum class LoggerWalkEnd {
    Walked,    // every listing came to its end, or a stop ended it
    NoFolders, // the root's listing held no matching entry at all
    Ended,     // a visitor step ended the walk
};

// The one walk over the logger: each entry matching kDataFolderPattern that
// is a folder, and in it each entry matching kDataFilePattern that is not.
// root ends in "/".
LoggerWalkEnd WalkLoggerData(const std::string& root, const LoggerWalkVisitor& visitor);

struct RecordingList {
    std::vector<std::string> files;
    std::vector<std::string> unreadable; // folders that could not be listed (whole or in part)
};

// The logger's data files in the order the extraction worker takes them: each
// data folder in directory order, and in it each data file in directory order.
// root ends in "/".
RecordingList ListLoggerDataFiles(const std::string& root);

// A file path is taken as given; a folder is searched through (links are not
// followed) for names ending in ".rkm" in any letter case: the logger's data
// files and stored copies. Each folder's finds are sorted by path. A folder
// in there that cannot be listed (no permission, a failing drive) is one of
// the unreadable, and the rest is still searched.
RecordingList FindRecordings(const std::vector<std::string>& paths);

} // namespace kelsit
