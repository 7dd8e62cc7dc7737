/*
 * Gathers recordings in two ways. The logger's own folders are walked by pattern, one listing
 * nested in the other, with a visitor told of each data file and able to end the walk; the plain
 * list of logger files is that same walk with a visitor that collects paths. Folders a user names
 * are instead searched to any depth with std::filesystem and matched by extension. A listing that
 * fails is reported by its folder and the search goes on, unless a visitor ends it.
 */
#include "logger/LoggerDataFiles.h"

#include "io/DirectorySearch.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace kelsit {
namespace {

namespace fs = std::filesystem;

// A file named just ".rkm" has no extension to std::filesystem and so does not match.
bool HasRecordingExtension(const fs::path& path) {
    return ::strcasecmp(path.extension().c_str(), ".rkm") == 0;
}

// Folder by folder, so that one that cannot be listed is named and the rest
// still searched. Links are not followed below the folder given.
void SearchFolder(const std::string& top, RecordingList& list) {
    std::vector<std::string> found, unreadable;
    std::vector<fs::path> pending{top};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            // Looks at the link itself, not its target, so a linked folder is not entered (no
            // endless loop) and a linked file is not taken.
            const fs::file_status status = it->symlink_status(typeError);
            if (fs::is_directory(status))
                pending.push_back(it->path());
            else if (fs::is_regular_file(status) && HasRecordingExtension(it->path()))
                found.push_back(it->path().string());
        }
        // Set by a failed open or a failed step midway; files found before the failure stay in the
        // list.
        if (error)
            unreadable.push_back(folder.string());
    }
    // Directory order is unspecified, hence the sort; it covers this folder's finds alone, so the
    // order in which the user named the paths is kept.
    std::sort(found.begin(), found.end());
    std::sort(unreadable.begin(), unreadable.end());
    list.files.insert(list.files.end(), found.begin(), found.end());
    list.unreadable.insert(list.unreadable.end(), unreadable.begin(), unreadable.end());
}

} // namespace

LoggerWalkEnd WalkLoggerData(const std::string& root, const LoggerWalkVisitor& visitor) {
    const auto fileStep = [&](const std::string& path) {
        return visitor.file ? visitor.file(path) : WalkStep::Continue;
    };
    const auto unreadableStep = [&](const std::string& path) {
        return visitor.unreadable ? visitor.unreadable(path) : WalkStep::Continue;
    };
    const auto stop = [&] { return visitor.stopRequested && visitor.stopRequested(); };
    // One listing: each entry to step, a failed read to unreadable, a stop
    // asked for between entries; false when a step ended the walk.
    const auto walkListing = [&](DirectorySearch& search, const std::string& folderPath, auto&& step) {
        DirectoryEntry entry;
        if (!search.Next(entry))
            return !search.Failed() || unreadableStep(folderPath) == WalkStep::Continue;
        for (;;) {
            if (step(entry) == WalkStep::End)
                return false;
            // The next entry is fetched before a stop is asked for, so a listing's last entry ends
            // it without asking. A stop returns true like a normal end: with a stop set during the
            // first of two files, the second is skipped, folderDone still runs, and the outer
            // listing asks again before the next folder.
            if (!search.Next(entry))
                return !search.Failed() || unreadableStep(folderPath) == WalkStep::Continue;
            if (stop())
                return true;
        }
    };

    DirectorySearch folders(root + kDataFolderPattern);
    bool anyEntry = false;
    const bool walked = walkListing(folders, root, [&](const DirectoryEntry& folder) {
        anyEntry = true;
        if (!folder.isDirectory)
            return WalkStep::Continue;
        const std::string folderPath = root + folder.name;
        DirectorySearch files(folderPath + "/" + kDataFilePattern);
        const bool filesWalked = walkListing(files, folderPath, [&](const DirectoryEntry& file) {
            return file.isDirectory ? WalkStep::Continue : fileStep(folderPath + "/" + file.name);
        });
        // An End from a file step passes through both listings and skips folderDone, so that call
        // means the folder was not broken off by a visitor.
        if (!filesWalked)
            return WalkStep::End;
        if (visitor.folderDone)
            visitor.folderDone(folderPath, folder.name);
        return WalkStep::Continue;
    });
    if (!walked)
        return LoggerWalkEnd::Ended;
    // An unreadable root counts as Walked, because the visitor has already been told of it;
    // NoFolders is kept for a root that was read and had no match.
    return anyEntry || folders.Failed() ? LoggerWalkEnd::Walked : LoggerWalkEnd::NoFolders;
}

RecordingList ListLoggerDataFiles(const std::string& root) {
    RecordingList list;
    LoggerWalkVisitor visitor;
    visitor.file = [&](const std::string& path) {
        list.files.push_back(path);
        return WalkStep::Continue;
    };
    visitor.unreadable = [&](const std::string& path) {
        list.unreadable.push_back(path);
        return WalkStep::Continue;
    };
    WalkLoggerData(root, visitor);
    return list;
}

// Duplicates are kept: a file named both directly and through its folder is listed twice.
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
