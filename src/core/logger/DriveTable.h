#pragma once
// The list of mounted volumes that the logger locator scans.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelsit {

struct DriveRoot {
    std::string rootPath; // mount point, ending in "/"
    bool removable = false;
    std::optional<std::uint32_t> volumeSerial; // empty when no medium or unreadable
};

class DriveTable {
  public:
    virtual ~DriveTable() = default;
    // Roots in a stable order; empty optional when the list cannot be read.
    virtual std::optional<std::vector<DriveRoot>> ListRoots() const = 0;
};

// The computer's mounted volumes, read from <systemRoot>/proc/self/mountinfo,
// <systemRoot>/sys and <systemRoot>/dev/disk/by-uuid ("/" on a real system).
std::shared_ptr<const DriveTable> MakeSystemDriveTable(const std::string& systemRoot = "/");

// Puts folder first, as a removable drive carrying LoggerVolumeSerial, ahead of
// the roots of next; lets the utility run on a copy of the logger's card.
// The folder is made absolute and given a trailing "/"; next may be null.
std::shared_ptr<const DriveTable> MakeFolderFirstDriveTable(const std::string& folder,
                                                            std::shared_ptr<const DriveTable> next);

// The 32-bit volume serial in a UUID as udev names it: "1A2B-3C4D" (FAT, exFAT)
// gives 0x1A2B3C4D, 16 hex digits (NTFS) give their low 32 bits; others give none.
std::optional<std::uint32_t> VolumeSerialFromUuid(const std::string& uuid);

} // namespace kelsit
