#include "logger/LoggerDrive.h"

namespace kelsit {

namespace {
// Where a fresh LoggerDrive points; a built string sidesteps a false -Wrestrict of GCC 12.
std::string NotFoundRootPath() {
    return LoggerDrive(nullptr).m_rootPath;
}
} // namespace

LoggerDrive::LoggerDrive(std::shared_ptr<const DriveTable> drives) : m_drives(std::move(drives)) {}

int LoggerDrive::Locate() {
    std::optional<std::vector<DriveRoot>> roots = m_drives ? m_drives->ListRoots() : std::nullopt;
    if (!roots) {
        // Nothing known about the drives: keep the last root, but do not vouch for it.
        m_found = 0;
        return 0;
    }
    for (const DriveRoot& root : *roots) {
        if (!root.removable || !root.volumeSerial)
            continue;
        if (*root.volumeSerial == LoggerVolumeSerial) {
            m_rootPath = root.rootPath;
            m_found = 1;
            return 1;
        }
    }
    m_rootPath = NotFoundRootPath();
    m_found = 0;
    return 0;
}

} // namespace kelsit
