#pragma once
// Finds the RKM1 logger among the mounted removable volumes by its volume serial.

#include "logger/DriveTable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelsit {

// The volume serial number that the logger's own drive carries.
inline constexpr std::uint32_t LoggerVolumeSerial = 0x524B4D31; // "RKM1"

class LoggerDrive {
  public:
    explicit LoggerDrive(std::shared_ptr<const DriveTable> drives);

    // Scans the drive table; 1 when the logger was found, else 0.
    int Locate();

    std::string m_rootPath = "/"; // mount point ending in "/"; meaningful while m_found is 1
    int m_found = 0;

  private:
    std::shared_ptr<const DriveTable> m_drives;
};

} // namespace kelsit
