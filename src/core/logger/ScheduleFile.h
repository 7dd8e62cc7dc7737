#pragma once
// The logger's 105-byte schedule file, its names, and normalisation.

#include "io/SmallFileWrite.h"
#include "logger/ScheduleSettings.h"

#include <cstdint>
#include <string>

namespace kelsit {

// NotRegularFile: a FIFO, device or link to one, refused without waiting on it.
enum class ScheduleReadOutcome { Read, CannotOpen, NotRegularFile, ReadShort, NotScheduleFile };

// "sch%u.bin" for schedule number 0 (manual) to 7.
std::string ScheduleFileName(std::uint8_t number);

// rootPath + "schedule/" + name, and rootPath + "schedule/sch*.bin".
std::string ScheduleFilePath(const std::string& rootPath, const std::string& name);
std::string ScheduleFilePattern(const std::string& rootPath);

// The date of dateValue with the time of day of timeValue, both second counts.
std::int64_t JoinDateAndTime(std::int64_t dateValue, std::int64_t timeValue);

// Brings every field into its stored range, in place.
void NormalizeSchedule(ScheduleSettings& settings);

// Writes normalised settings over the old file in one write and cuts it to 105
// bytes; Written only once flushed to the device. A link, FIFO or device under
// the name, or a linked folder, is refused (InTheWay).
SmallFileWriteResult WriteScheduleFile(const std::string& path, const ScheduleSettings& settings);

// On any outcome but Read, settings is left unchanged.
ScheduleReadOutcome ReadScheduleFile(const std::string& path, ScheduleSettings& settings);

} // namespace kelsit
