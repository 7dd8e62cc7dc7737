#pragma once
// The I/O floor of a conversion: what any converter of the same file must do,
// however fast it parses and formats. It copies the source and flushes the
// copy to disk, writes the bytes of each CSV file, and flushes the folder, as
// the converter does before it reports success (the CSV files can be made
// again from the copy, so they are not flushed). The CSV bytes are read into
// memory first, so the floor writes exactly what the converter did.

#include "io/FileCopy.h"
#include "io/FileSync.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

class IoFloor {
  public:
    // Takes the outputs in folder: the copy of source (the one ".RKM" file)
    // is copied again from source; the others are written from memory.
    bool Load(const std::string& folder, const std::string& source) {
        m_source = source;
        m_copyName.clear();
        m_files.clear();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".RKM") {
                m_copyName = name;
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof())
                return false;
            m_files.emplace_back(name, std::move(bytes));
        }
        return !m_copyName.empty() && !m_files.empty();
    }
    bool Loaded() const { return !m_files.empty(); }
    // Gives the memory back, before a child's peak memory is measured: a child
    // forked now would count these pages as its own.
    void Release() { m_files = {}; }

    // Writes everything into folder (ending in "/"), with the calls the
    // converter makes; 0 when all of it is on disk.
    int Write(const std::string& folder) const {
        const std::string copy = folder + m_copyName;
        if (kelsit::CopyWholeFile(m_source, copy) != kelsit::CopyOutcome::Copied || !kelsit::SyncFile(copy))
            return 1;
        for (const auto& [name, bytes] : m_files) {
            if (!WriteWhole(folder + name, bytes))
                return 1;
        }
        return kelsit::SyncParentFolder(copy) ? 0 : 1;
    }

  private:
    static bool WriteWhole(const std::string& path, const std::string& bytes) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = kelsit::WriteAll(fd, bytes.data(), bytes.size());
        return ::close(fd) == 0 && written;
    }

    std::string m_source;
    std::string m_copyName;
    std::vector<std::pair<std::string, std::string>> m_files;
};

} // namespace bench
