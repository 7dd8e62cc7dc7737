#include "logger/LoggerDataFiles.h"

#include "io/DirectorySearch.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace kelsit {
namespace {

namespace fs = std::filesystem;

bool HasRecordingExtension(const fs::path& path) {
    return ::strcasecmp(path.extension().c_str(), ".rkm") == 0;
}

void SearchFolder(const std::string& folder, RecordingList& list) {
    std::vector<std::string> found;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) {
        list.unreadable.push_back(folder);
        return;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            list.unreadable.push_back(folder);
            break;
        }
        std::error_code typeError;
        if (it->is_regular_file(typeError) && !it->is_symlink(typeError) && HasRecordingExtension(it->path()))
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    list.files.insert(list.files.end(), found.begin(), found.end());
}

} // namespace

RecordingList ListLoggerDataFiles(const std::string& root) {
    RecordingList list;
    DirectorySearch folders(root + kDataFolderPattern);
    DirectoryEntry folder;
    while (folders.Next(folder)) {
        if (!folder.isDirectory)
            continue;
        const std::string folderPath = root + folder.name;
        DirectorySearch files(folderPath + "/" + kDataFilePattern);
        DirectoryEntry file;
        while (files.Next(file)) {
            if (!file.isDirectory)
                list.files.push_back(folderPath + "/" + file.name);
        }
        if (files.Failed())
            list.unreadable.push_back(folderPath);
    }
    if (folders.Failed())
        list.unreadable.push_back(root);
    return list;
}

RecordingList FindRecordings(const std::vector<std::string>& paths) {
    RecordingList list;
    for (const std::string& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) // a link named on purpose is followed
            SearchFolder(path, list);
        else
            list.files.push_back(path); // read (or refused) as a file later
    }
    return list;
}

} // namespace kelsit
