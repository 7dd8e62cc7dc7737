#include "io/DirectorySearch.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace kelsit {
namespace {

bool SameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool IsContinuation(std::string_view text, size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
    if (at >= text.size())
        return false;
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// Bytes of the character at text[at]: names are UTF-8 on Linux, so a '?' stands
// for one whole character. A byte that does not start a valid sequence (a name
// written in another encoding) counts as one character of its own.
size_t CharacterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xC2 && lead <= 0xDF)
        return IsContinuation(text, at + 1) ? 2 : 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) ? 3 : 1;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // No overlong forms (F0 80..8F) and nothing above U+10FFFF (F4 90..).
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) &&
                       IsContinuation(text, at + 3)
                   ? 4
                   : 1;
    }
    return 1;
}

// One name part (base or extension) against one pattern part.
bool MatchesPart(std::string_view name, std::string_view pattern) {
    size_t n = 0;
    for (char wanted : pattern) {
        if (wanted == '?') {
            if (n < name.size())
                n += CharacterLength(name, n); // otherwise the name part has ended and '?' matches nothing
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
    if (!wanted.hasDot)
        return !given.hasDot;
    // A trailing dot ("S???????.") asks for no extension at all.
    if (wanted.extension.empty())
        return !given.hasDot;
    return given.hasDot && MatchesPart(given.extension, wanted.extension);
}

DirectorySearch::DirectorySearch(const std::string& patternPath) {
    size_t slash = patternPath.rfind('/');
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
        errno = 0;
        const dirent* found = ::readdir(m_dir);
        if (!found) {
            m_failed = errno != 0;
            return false;
        }
        if (!MatchesSearchPattern(found->d_name, m_pattern))
            continue;
        bool isDirectory = found->d_type == DT_DIR;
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
