#pragma once
// Wildcard directory search with the logger's (FAT-style) name rules: letter
// case is ignored, '?' matches one character or nothing once the name part has
// ended, a pattern ending in "." matches only names without an extension.
// Entries come in the order the directory listing returns them; nothing is sorted.

#include <dirent.h>
#include <string>
#include <string_view>

namespace kelsit {

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false; // a symbolic link counts as a file
};

// True when name matches pattern. The extension is what follows the last dot;
// a name without a dot has none.
bool MatchesSearchPattern(std::string_view name, std::string_view pattern);

class DirectorySearch {
  public:
    // patternPath is a folder path, "/" and a pattern: "/media/rkm1/S???????.".
    explicit DirectorySearch(const std::string& patternPath);
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // The next matching entry; false at the end of the listing or on an error.
    bool Next(DirectoryEntry& entry);

    // The folder could not be opened, or reading its listing failed (for
    // instance because the drive went away): the listing is incomplete.
    bool Failed() const { return m_failed; }

  private:
    std::string m_pattern;
    DIR* m_dir = nullptr;
    bool m_failed = false;
};

} // namespace kelsit
