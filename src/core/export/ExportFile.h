#pragma once
// One export file, written under a temporary name in its destination folder
// and put in place only once every byte is written and flushed to stable
// storage: a full disk or a write error leaves no short file behind, and an
// older export of the same name stays until the new one is complete.

#include "io/OutputFile.h"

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
    // Renames the completed file to its final name (replacing an older export,
    // never writing through it) and makes the rename durable.
    bool Place();

    // Removes the temporary file; nothing is left under either name.
    void Discard();

  private:
    std::string m_finalPath;
    std::string m_temporaryPath;
    OutputFile m_out;
    bool m_pending = false;
};

} // namespace kelsit
