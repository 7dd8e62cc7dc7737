#pragma once
// The five-byte calibration request that the logger carries out once unplugged.

#include "io/SmallFileWrite.h"

#include <cstdint>
#include <string>

namespace kelsit {

// Mode code from the index of the checked radio button (0 to 8, -1 for none)
// and the "Perform AC Calibration" box (only index 8 looks at it).
std::uint8_t CalibrationModeCode(int calibrationType, int acCalibration);

// rootPath + "state/recal.bin"; the state folder is never created.
std::string CalibrationFilePath(const std::string& rootPath);

// Writes mode and voltage (signed 32-bit little-endian) over the old file in
// one write and cuts it to five bytes; Written only once the bytes are flushed
// to the device. A link, FIFO or device under the name, or a linked state
// folder, is refused (InTheWay).
SmallFileWriteResult WriteCalibrationFile(const std::string& path, std::uint8_t modeCode,
                                          std::int32_t voltageMillivolts);

} // namespace kelsit
