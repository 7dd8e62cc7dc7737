/*
 * Walks one folder and yields the entries whose names fit a pattern with '?' wildcards, ignoring
 * case. The constructor splits the path into folder and pattern and opens the folder; each Next
 * call then reads on to the following match. When Next returns false, m_failed tells an unreadable
 * folder from a finished listing.
 */
#include "DirectorySearch.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace kelsit {
namespace {

bool SameLetter(char a, char b) {
    // The casts matter because tolower is undefined for negative char values other than EOF.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// One name part (base or extension) against one pattern part.
bool MatchesPart(std::string_view name, std::string_view pattern) {
    size_t n = 0;
    for (char wanted : pattern) {
        if (wanted == '?') {
            if (n < name.size())
                ++n; // otherwise the name part has ended and '?' matches nothing
            continue;
        }
        if (n >= name.size() || !SameLetter(name[n], wanted))
            return false;
        ++n;
    }
    return n == name.size();
}

struct NameParts {
    std::string_view base;
    std::string_view extension;
    bool hasDot = false;
};

NameParts Split(std::string_view text) {
    // The last dot divides, so "a.b.dat" gives "a.b" and "dat".
    size_t dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return {text, {}, false};
    return {text.substr(0, dot), text.substr(dot + 1), true};
}

} // namespace

bool MatchesSearchPattern(std::string_view name, std::string_view pattern) {
    NameParts wanted = Split(pattern);
    NameParts given = Split(name);
    if (!MatchesPart(given.base, wanted.base))
        return false;
    // Refusing dotted names here also leaves out "." and "..".
    if (!wanted.hasDot)
        return !given.hasDot;
    // A trailing dot ("S???????.") asks for no extension at all.
    if (wanted.extension.empty())
        return !given.hasDot;
    return given.hasDot && MatchesPart(given.extension, wanted.extension);
}

DirectorySearch::DirectorySearch(const std::string& patternPath) {
    size_t slash = patternPath.rfind('/');
    // The slash is kept so that a pattern directly under the root opens "/" and not an empty path.
    std::string folder = slash == std::string::npos ? "." : patternPath.substr(0, slash + 1);
    m_pattern = slash == std::string::npos ? patternPath : patternPath.substr(slash + 1);
    m_dir = ::opendir(folder.c_str());
    m_failed = m_dir == nullptr;
}

DirectorySearch::~DirectorySearch() {
    if (m_dir)
        ::closedir(m_dir);
}

bool DirectorySearch::Next(DirectoryEntry& entry) {
    if (!m_dir)
        return false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno differs, so it must be
        // zero before each call.
        errno = 0;
        const dirent* found = ::readdir(m_dir);
        if (!found) {
            m_failed = errno != 0;
            return false;
        }
        if (!MatchesSearchPattern(found->d_name, m_pattern))
            continue;
        bool isDirectory = found->d_type == DT_DIR;
        // Some file systems report no type, so ask for it. Links are not followed, and a failed
        // query counts as not a directory.
        if (found->d_type == DT_UNKNOWN) {
            struct stat info;
            isDirectory = ::fstatat(::dirfd(m_dir), found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISDIR(info.st_mode);
        }
        entry.name = found->d_name;
        entry.isDirectory = isDirectory;
        return true;
    }
}

} // namespace kelsit
