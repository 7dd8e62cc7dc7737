#pragma once
// A file's flush to its device on a thread of its own: the copy of a recording
// is flushed while its CSV files are written, so that at the end of the
// conversion only the rename and the folder's flush are left to wait for.

#include <sys/types.h>

#include <optional>
#include <string>
#include <thread>

namespace kelsit {

enum class SyncOutcome {
    Flushed,
    NotOpened, // nothing was tried: the caller may still flush the file itself
    Failed,    // the file's data may be lost: a second fsync could not tell
};

class BackgroundSync {
  public:
    // Opens the regular file at path (never through a link) and starts its fsync.
    explicit BackgroundSync(const std::string& path);
    ~BackgroundSync(); // waits; the outcome is then lost
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // Waits for the flush of the file opened at construction.
    SyncOutcome Wait();

    // The file that was opened, so the caller can tell that it renames the
    // same one; 0 and 0 when none was.
    dev_t Device() const { return m_device; }
    ino_t Inode() const { return m_inode; }

  private:
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_synced = false;
    std::optional<SyncOutcome> m_outcome; // once waited for
    std::thread m_thread;
};

} // namespace kelsit
