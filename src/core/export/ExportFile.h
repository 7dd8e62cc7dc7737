#pragma once
// One export file, written under a temporary name in its destination folder
// and put in place only once every byte is written and flushed to stable
// storage: a full disk or a write error leaves no short file behind, and an
// older export of the same name stays until the new one is complete.
//
// The temporary name is hidden, marked as ours and names the writing process:
// ".NAME.kelsit-PID-N.part". The process holds an flock on it while it writes,
// so a later export can tell the part files that a killed export left behind
// from those still being written, by this or any other process, and never
// mistakes another program's part file for one of them.

#include "io/OutputFile.h"

#include <cstddef>
#include <string>

namespace kelsit {

class ExportFile {
  public:
    ExportFile() = default;
    ~ExportFile(); // an unfinished export's temporary file is removed
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Makes a new, empty temporary file next to finalPath. False when the
    // folder cannot be written.
    bool Create(const std::string& finalPath);

    const std::string& FinalPath() const { return m_finalPath; }
    // For writers that open the file themselves (the XLSX library).
    const std::string& TemporaryPath() const { return m_temporaryPath; }

    // Buffered, checked writing into the temporary file; opened by Create.
    OutputFile& Out() { return m_out; }

    // Complete, then Place. False on any failure; the temporary file is then removed.
    bool Finish() { return Complete() && Place(); }

    // Closes the temporary file and flushes it to stable storage. False when
    // any write failed; the temporary file is then removed. A set of files
    // completes every member before placing any, so none is left half a set.
    bool Complete();
    // Renames the completed file to its final name and makes the rename
    // durable. Whatever held the name before is replaced, a link included:
    // nothing is ever written through a link into the file it points at.
    bool Place();

    // Removes the temporary file; nothing is left under either name. errno
    // stays as the failure that led here left it.
    void Discard();

  private:
    void ReleaseHold();

    std::string m_finalPath;
    std::string m_temporaryPath;
    OutputFile m_out;
    int m_holdFd = -1; // holds the flock on the temporary file until it is placed or removed
    bool m_pending = false;
};

// Removes the part files in folder (a path ending in "/") that exports killed
// before they finished left behind: those named as ours whose process is gone
// and that no process holds. Any other file (another program's part file
// too), a part file of a live process and anything that is not a regular file
// stay. Gives how many were removed.
std::size_t RemoveAbandonedPartFiles(const std::string& folder);

} // namespace kelsit
