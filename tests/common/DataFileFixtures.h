#pragma once
// Small data files and helpers shared by the conversion tests.

#include "io/Console.h"
#include "recording/DataFileBuilder.h"
#include "recording/DataFileRecords.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// A header whose every field differs from its neighbours, so a field read
// from the wrong offset shows. On-first, firmware 1.11, companion 1.15.
inline kelsit::HeaderRecord SampleHeader() {
    kelsit::HeaderRecord h;
    h.signature = 0x12345678;
    h.fileType = 255;
    h.firmwareVersion = 111;
    h.recordVersion = 3;
    h.stationSeries = 42;
    h.chainage = 1500;
    h.fileStartDate = 451234567890; // 2014-04-19 14:56:07.890 UTC
    h.offDuration = 200;
    h.cycleDuration = 1000;
    h.wavePrintInterval = 5;
    h.meterRange = 2;
    h.onOffset = 1200;
    h.offOffset = 1500;
    h.latitude = -451234567;
    h.longitude = 1234567890;
    h.altitude = 65535;
    kelsit::SetNotes(h, "Line one, \"quoted\"\nLine two");
    h.serialNumber = 4000000000u;
    h.HeaderFlags = kelsit::kFlagDigitalFilter | kelsit::kFlagCycleOnFirst;
    h.utcOffset = 60;
    h.companionUnnamed = 7;
    h.tvx1FirmwareVersion = 115;
    h.gpsType = 2;
    return h;
}

// Collects console lines for the life of the object.
class ConsoleCapture {
  public:
    ConsoleCapture() {
        kelsit::SetConsoleSink([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    ~ConsoleCapture() { kelsit::SetConsoleSink({}); }
    const std::vector<std::string>& Lines() const { return m_lines; }

  private:
    std::vector<std::string> m_lines;
};

// The names in a folder, sorted.
inline std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The records of SmallRecording, seconds around SampleHeader's start: data
// points D1 to D4, one wave point and one GPS fix between them.
inline const kelsit::DataPointRecord kD1{451234566000, -10, -850};
inline const kelsit::WavePointRecord kW1{451234566500, 25, -1190};
inline const kelsit::DataPointRecord kD2{451234567890, 12, -1200};
inline const kelsit::GpsPointRecord kG1{451234568000, 523456789, -14567890, 118, 11, 9, 1};
inline const kelsit::DataPointRecord kD3{451234570890, -10, -850};
inline const kelsit::DataPointRecord kD4{451234571890, 7, -1210};

// SampleHeader (on-first) and D1, W1, D2, G1, D3, D4: the converter skips D1,
// pairs D2 (on) with D3 (off) and drops the held D4.
inline kelsit::DataFileBuilder SmallRecording() {
    kelsit::DataFileBuilder b;
    b.Add(SampleHeader()).Add(kD1).Add(kW1).Add(kD2).Add(kG1).Add(kD3).Add(kD4);
    return b;
}

// Local time five and a half hours ahead of UTC, without daylight saving.
inline void UseTimeZonePlus0530() {
    ::setenv("TZ", "XST-5:30", 1);
    ::tzset();
}
