#include "logger/CalibrationFile.h"

#include "base/LittleEndian.h"
#include "io/FileSync.h"

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace kelsit {

std::uint8_t CalibrationModeCode(int calibrationType, int acCalibration) {
    if (calibrationType >= 0 && calibrationType <= 7) {
        // Buttons alternate AC, DC per range: kind in the high nibble, range in the low.
        const int kind = calibrationType % 2 == 0 ? 1 : 2;
        const int range = calibrationType / 2;
        return static_cast<std::uint8_t>(kind << 4 | range);
    }
    if (calibrationType == 8)
        return acCalibration != 0 ? 0x02 : 0x01;
    return 0x00;
}

std::string CalibrationFilePath(const std::string& rootPath) {
    return rootPath + "state/recal.bin";
}

CalibrationWriteOutcome WriteCalibrationFile(const std::string& path, std::uint8_t modeCode,
                                             std::int32_t voltageMillivolts) {
    std::array<std::uint8_t, 4> voltage{};
    PutLe<std::int32_t>(voltage, 0, voltageMillivolts);
    // No folders are made: a missing state folder means this is not a logger's card.
    const SmallFileWrite written = WriteSmallFileDurably(path, {std::span(&modeCode, 1), voltage});
    if (written == SmallFileWrite::CannotOpen)
        return CalibrationWriteOutcome::CannotOpen;
    return written == SmallFileWrite::Written ? CalibrationWriteOutcome::Written
                                              : CalibrationWriteOutcome::WriteFailed;
}

} // namespace kelsit
