/*
 * Opens a file read-only and flushes it on a separate thread, or inside Wait when no thread could
 * start. Wait joins, closes the descriptor and stores the outcome, which later calls return.
 */
#include "io/BackgroundSync.h"

#include "io/FileSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kelsit {

BackgroundSync::BackgroundSync(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO before fstat can reject it.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0)
        return;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    try {
        // Wait reads m_synced only after join, so it needs no lock.
        m_thread = std::thread([this] { m_synced = SyncDescriptor(m_fd); });
    } catch (const std::system_error&) {
        // No thread to be had: Wait flushes on the caller's thread.
    }
}

BackgroundSync::~BackgroundSync() {
    Wait();
}

SyncOutcome BackgroundSync::Wait() {
    if (m_outcome)
        return *m_outcome;
    if (m_fd < 0) {
        m_outcome = SyncOutcome::NotOpened;
        return *m_outcome;
    }
    if (m_thread.joinable())
        m_thread.join();
    else
        m_synced = SyncDescriptor(m_fd);
    ::close(m_fd); // read-only: nothing is left to write
    m_fd = -1;
    m_outcome = m_synced ? SyncOutcome::Flushed : SyncOutcome::Failed;
    return *m_outcome;
}

} // namespace kelsit
