#pragma once
// The records of a logger data file, as decoded in memory. On disk each record
// is one type byte and a fixed-length little-endian body with no padding.
// Every time is milliseconds since 2000-01-01 00:00:00 UTC ("logger time").

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelsit {

enum class RecordType : std::uint8_t {
    Header = 0,
    WavePoint = 1,
    DataPoint = 2,
    GpsPoint = 3,
};

constexpr std::size_t kHeaderBodySize = 511;
constexpr std::size_t kPointBodySize = 16; // wave and data points share a layout
constexpr std::size_t kGpsBodySize = 21;

// Bits of HeaderRecord::HeaderFlags.
constexpr std::uint32_t kFlagDigitalFilter = 1u << 0;
constexpr std::uint32_t kFlagNoGpsMode = 1u << 1;
constexpr std::uint32_t kFlagExtendedLowRange = 1u << 2;
constexpr std::uint32_t kFlagCycleOnFirst = 1u << 3;

constexpr std::size_t kNotesSize = 256;

struct HeaderRecord {
    std::uint32_t signature = 0;
    std::uint8_t fileType = 0;
    std::uint16_t firmwareVersion = 0; // hundredths: 111 is 1.11
    std::uint8_t recordVersion = 0;
    std::uint32_t stationSeries = 0;
    std::uint32_t chainage = 0; // metres
    std::uint64_t fileStartDate = 0;
    std::uint16_t offDuration = 0;        // ms
    std::uint16_t cycleDuration = 0;      // ms
    std::uint16_t wavePrintInterval = 0;  // minutes
    std::uint8_t meterRange = 0;          // 0 = 6 V (12 V extended), 1 = 20 V, 2 = 60 V, 3 = 150 V
    std::uint16_t onOffset = 0;           // ms from the start of an on period to its data point
    std::uint16_t offOffset = 0;          // ms from the start of an off period to its data point
    std::int32_t latitude = 0;            // degrees times 10,000,000
    std::int32_t longitude = 0;           // degrees times 10,000,000
    std::uint16_t altitude = 0;           // metres
    std::array<char, kNotesSize> notes{}; // ends at the first zero byte, if any
    std::uint32_t serialNumber = 0;
    std::uint32_t HeaderFlags = 0;
    // Companion (TVX1) fields.
    std::uint16_t utcOffset = 0;
    std::uint16_t companionUnnamed = 0;
    std::uint16_t tvx1FirmwareVersion = 0; // hundredths
    std::uint8_t gpsType = 0;

    std::string_view Notes() const {
        std::size_t length = 0;
        while (length < notes.size() && notes[length] != '\0')
            ++length;
        return {notes.data(), length};
    }
    bool Flag(std::uint32_t bit) const { return (HeaderFlags & bit) != 0; }
};

struct WavePointRecord {
    std::uint64_t time = 0;
    std::int32_t ac = 0; // millivolts
    std::int32_t dc = 0; // millivolts
};

struct DataPointRecord {
    std::uint64_t time = 0;
    std::int32_t ac = 0; // millivolts
    std::int32_t dc = 0; // millivolts
};

struct GpsPointRecord {
    std::uint64_t time = 0;
    std::int32_t latitude = 0;  // degrees times 10,000,000
    std::int32_t longitude = 0; // degrees times 10,000,000
    std::uint16_t altitude = 0; // metres
    std::uint8_t satsVisible = 0;
    std::uint8_t satsInSolution = 0;
    std::uint8_t solutionValid = 0;
};

} // namespace kelsit
