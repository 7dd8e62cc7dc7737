#pragma once
// One extraction or conversion at a time per destination folder. Runs share the
// working copy "temp.bin" and the output names there, so a second run into the
// same folder would overwrite the first one's copy and lose recordings. Every
// front end takes this lock before writing into a destination.
//
// The lock is an flock on a small file in the folder, held until the object
// goes. A thread that already holds a folder's lock may take it again (an
// extraction run converting its files): only other threads and processes are
// kept out.

#include <string>
#include <sys/types.h>

namespace kelsit {

enum class DestinationLockOutcome { Locked, InUse, Failed };

// The text every front end shows when the lock is held elsewhere.
inline constexpr const char* kDestinationInUseMessage = "destination is in use by another extraction";

// The lock file's name in the destination; it is removed when the lock goes.
inline constexpr const char* kDestinationLockName = ".kelsit.lock";

class DestinationLock {
  public:
    DestinationLock() = default;
    ~DestinationLock();
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    // destinationPrefix is the folder path ending in a separator. Never waits:
    // InUse at once when another holder has it.
    DestinationLockOutcome Acquire(const std::string& destinationPrefix);

    // Why Acquire failed, for the message.
    const std::string& FailureReason() const { return m_failureReason; }

  private:
    DestinationLockOutcome Fail(const std::string& what, int error);
    void Release();

    int m_fd = -1;
    bool m_nested = false;
    dev_t m_folderDevice = 0;
    ino_t m_folderInode = 0;
    std::string m_path;
    std::string m_failureReason;
};

} // namespace kelsit
