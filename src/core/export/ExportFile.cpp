#include "export/ExportFile.h"

#include "io/FileSync.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kelsit {
namespace {

std::atomic<unsigned> g_temporaryCounter{0};

// ".NAME.PID-N.part" in the same folder, so the final rename stays on one file system.
std::string TemporaryName(const std::string& finalPath) {
    const std::filesystem::path path(finalPath);
    std::string name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                       std::to_string(g_temporaryCounter++) + ".part";
    return (path.parent_path() / name).string();
}

} // namespace

ExportFile::~ExportFile() {
    Discard();
}

bool ExportFile::Create(const std::string& finalPath) {
    Discard();
    m_finalPath = finalPath;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryName(finalPath);
        // O_EXCL: a name someone else holds (or a link planted under it) is never opened.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        ::close(fd);
        m_temporaryPath = candidate;
        m_pending = true;
        return m_out.Create(m_temporaryPath);
    }
    return false;
}

bool ExportFile::Complete() {
    if (!m_pending)
        return false;
    const bool written = !m_out.IsOpen() || m_out.Close();
    if (!written || !SyncFile(m_temporaryPath)) {
        Discard();
        return false;
    }
    return true;
}

bool ExportFile::Place() {
    if (!m_pending)
        return false;
    if (std::rename(m_temporaryPath.c_str(), m_finalPath.c_str()) != 0) {
        Discard();
        return false;
    }
    m_pending = false;
    return SyncParentFolder(m_finalPath);
}

void ExportFile::Discard() {
    if (m_out.IsOpen())
        m_out.Close();
    if (m_pending)
        ::unlink(m_temporaryPath.c_str());
    m_pending = false;
}

} // namespace kelsit
