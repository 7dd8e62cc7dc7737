#include "io/DestinationLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelsit {
namespace {

// The folders whose lock this thread holds, so its own nested conversions pass.
thread_local std::vector<std::pair<dev_t, ino_t>> t_heldFolders;

bool HeldByThisThread(dev_t device, ino_t inode) {
    return std::find(t_heldFolders.begin(), t_heldFolders.end(), std::make_pair(device, inode)) !=
           t_heldFolders.end();
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr int kOpenAttempts = 8;

} // namespace

DestinationLock::~DestinationLock() {
    Release();
}

DestinationLockOutcome DestinationLock::Fail(const std::string& what, int error) {
    m_failureReason = what + ": " + std::strerror(error);
    return DestinationLockOutcome::Failed;
}

DestinationLockOutcome DestinationLock::Acquire(const std::string& destinationPrefix) {
    Release();
    const std::string folder = destinationPrefix.empty() ? std::string(".") : destinationPrefix;
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0)
        return Fail(folder, errno);
    if (!S_ISDIR(folderInfo.st_mode))
        return Fail(folder, ENOTDIR);
    m_folderDevice = folderInfo.st_dev;
    m_folderInode = folderInfo.st_ino;
    if (HeldByThisThread(m_folderDevice, m_folderInode)) {
        m_nested = true;
        return DestinationLockOutcome::Locked;
    }

    m_path = destinationPrefix + kDestinationLockName;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const int fd =
            ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        struct stat opened {};
        if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            // A link or other odd file under the lock's name is never used: it goes.
            struct stat inTheWay {};
            if (::lstat(m_path.c_str(), &inTheWay) == 0 && !S_ISREG(inTheWay.st_mode) &&
                ::unlink(m_path.c_str()) == 0)
                continue;
            return Fail(m_path, fd < 0 ? error : EINVAL);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return DestinationLockOutcome::InUse;
            return Fail(m_path, error);
        }
        // The last holder removes the file as it lets go; a lock on a removed
        // file guards nothing, so lock the file that holds the name now.
        struct stat atName {};
        if (::lstat(m_path.c_str(), &atName) == 0 && SameFile(atName, opened)) {
            m_fd = fd;
            t_heldFolders.emplace_back(m_folderDevice, m_folderInode);
            return DestinationLockOutcome::Locked;
        }
        ::close(fd);
    }
    return Fail(m_path, EAGAIN);
}

void DestinationLock::Release() {
    if (m_nested) {
        m_nested = false;
        return;
    }
    if (m_fd < 0)
        return;
    const auto held =
        std::find(t_heldFolders.begin(), t_heldFolders.end(), std::make_pair(m_folderDevice, m_folderInode));
    if (held != t_heldFolders.end())
        t_heldFolders.erase(held);
    // Removed while still locked, so no one can lock this file once it is gone.
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace kelsit
