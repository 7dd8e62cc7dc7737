/*
 * Gives a test a folder of its own for the life of an object, and helpers that read and write
 * whole files in binary, so CRLF and zero bytes stay as they are.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its contents.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the unique name over the six X's, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelsit-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        m_path = made ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken permissions off the folder; without them remove_all could not list
        // and empty it.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy's destructor would remove the folder while the first object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder as a prefix ending in a separator, as callers pass destinations.
    std::string Prefix() const { return m_path.string() + "/"; }

  private:
    std::filesystem::path m_path;
};

// A file that cannot be opened gives an empty result, just as an empty file does.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
