#pragma once
// Where recordings are: the logger's data folders and files, walked in the
// extraction's order, and the data files and stored copies under folders a
// user names.

#include <string>
#include <vector>

namespace kelsit {

// Folders directly under the logger's root, and data files directly in them.
inline constexpr const char* kDataFolderPattern = "S???????.";
inline constexpr const char* kDataFilePattern = "DRVX????.rkm";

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
// files and stored copies. Each folder's finds are sorted by path.
RecordingList FindRecordings(const std::vector<std::string>& paths);

} // namespace kelsit
