#include "logger/CalibrationFile.h"

#include "base/LittleEndian.h"

#include <array>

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

SmallFileWriteResult WriteCalibrationFile(const std::string& path, std::uint8_t modeCode,
                                          std::int32_t voltageMillivolts) {
    std::array<std::uint8_t, 5> bytes{modeCode};
    PutLe<std::int32_t>(bytes, 1, voltageMillivolts);
    // No folders are made: a missing state folder means this is not a logger's card.
    return WriteSmallFileDurably(path, bytes);
}

} // namespace kelsit
