#pragma once
// The list of mounted volumes that the logger locator scans.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelsit {

struct DriveRoot {
    std::string rootPath;                     // mount point, ending in "/"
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
std::shared_ptr<const DriveTable> MakeFolderFirstDriveTable(const std::string& folder,
                                                            std::shared_ptr<const DriveTable> next);

} // namespace kelsit
