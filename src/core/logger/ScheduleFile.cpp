/*
 * Converts schedule settings to a fixed 105-byte little-endian record and back, and stores that
 * record as a small file. Writing passes through NormalizeSchedule, then EncodeSchedule, then one
 * durable write, so the encoder gets its duration, cycle times and note already limited. Reading
 * fetches the whole record and checks its signature before anything reaches the caller's settings.
 * Encoder and decoder each spell out the byte offsets, so a layout change has to be made in both.
 */
#include "logger/ScheduleFile.h"

#include "base/LittleEndian.h"
#include "io/FileSync.h"
#include "io/RegularFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <span>
#include <unistd.h>

namespace kelsit {
namespace {

// The note area runs from byte 32 to the end, 73 bytes. A written note takes at most 60 of them,
// so at least 13 zero bytes follow it.
constexpr std::size_t kFileSize = 105;
constexpr std::size_t kSignatureSize = 4;
constexpr std::size_t kNoteOffset = 32;
constexpr std::size_t kNoteMaxBytes = 60;
constexpr std::int64_t kEpoch2000 = 946684800; // 2000-01-01 00:00:00 on the schedule clock
constexpr std::int64_t kMaxDuration = 599940;  // 9999 minutes
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint32_t kMaxMilliseconds = 60000;
constexpr char kSignature[kSignatureSize] = {'D', 'R', 'K', 'S'};

// Bits of the byte at offset 16. 0x10 and 0x80 have no name here: they are written as zero and
// ignored on reading.
enum SwitchBit : std::uint8_t {
    kScheduleEnabled = 0x01,
    kDaily = 0x02,
    kDataloggerEnabled = 0x04,
    kDigitalFilterEnabled = 0x08,
    kBluetoothEnabled = 0x20,
    kCycleStartsWithOnTime = 0x40,
};

// Used in both directions: -1, no selection, is stored as 0, and a byte of 7 found in a file reads
// as 0.
std::uint8_t StoredMeterRange(int meterRange) {
    return meterRange >= 0 && meterRange <= 3 ? static_cast<std::uint8_t>(meterRange) : 0;
}

std::array<std::uint8_t, kFileSize> EncodeSchedule(const ScheduleSettings& s) {
    std::array<std::uint8_t, kFileSize> bytes{};
    std::memcpy(bytes.data(), kSignature, kSignatureSize);
    // Low 32 bits by design: starts outside 2000..2136 wrap, as the logger expects.
    PutLe<std::uint32_t>(bytes, 4,
                         static_cast<std::uint32_t>(static_cast<std::uint64_t>(s.scheduleStart) -
                                                    static_cast<std::uint64_t>(kEpoch2000)));
    // The file holds a duration, not an end time. After normalisation it lies in 0 to 599940, so
    // neither the subtraction nor the cast loses anything.
    PutLe<std::uint32_t>(bytes, 8, static_cast<std::uint32_t>(s.scheduleEnd - s.scheduleStart));
    PutLe<std::uint16_t>(bytes, 12, static_cast<std::uint16_t>(s.cycleTimeMs));
    PutLe<std::uint16_t>(bytes, 14, static_cast<std::uint16_t>(s.offTimeMs));
    std::uint8_t switches = 0;
    switches |= s.scheduleEnabled ? kScheduleEnabled : 0;
    switches |= s.daily ? kDaily : 0;
    switches |= s.dataloggerEnabled ? kDataloggerEnabled : 0;
    switches |= s.digitalFilterEnabled ? kDigitalFilterEnabled : 0;
    switches |= s.bluetoothEnabled ? kBluetoothEnabled : 0;
    switches |= s.cycleStartsWithOnTime ? kCycleStartsWithOnTime : 0;
    bytes[16] = switches;
    PutLe<std::uint32_t>(bytes, 17, s.stationSeriesNumber);
    PutLe<std::uint32_t>(bytes, 21, s.chainageMeters);
    PutLe<std::uint16_t>(bytes, 25, static_cast<std::uint16_t>(s.onOffsetMs));
    PutLe<std::uint16_t>(bytes, 27, static_cast<std::uint16_t>(s.offOffsetMs));
    PutLe<std::uint16_t>(bytes, 29, static_cast<std::uint16_t>(s.fastAcquisitionMinutes));
    bytes[31] = StoredMeterRange(s.meterRange);
    // The array began zeroed, so whatever the note leaves unused serves as its terminator.
    std::memcpy(bytes.data() + kNoteOffset, s.notes.data(), std::min(s.notes.size(), kNoteMaxBytes));
    return bytes;
}

// Needs all 105 bytes and checks neither length nor signature; ReadScheduleFile does both first.
ScheduleSettings DecodeSchedule(std::span<const std::uint8_t> bytes) {
    ScheduleSettings s;
    // The stored count is unsigned, so decoded starts run from 2000 into 2136. One second before
    // 2000 is stored as 0xFFFFFFFF and comes back as a date in 2136.
    s.scheduleStart = kEpoch2000 + GetLe<std::uint32_t>(bytes, 4);
    s.scheduleEnd = s.scheduleStart + GetLe<std::uint32_t>(bytes, 8);
    s.cycleTimeMs = GetLe<std::uint16_t>(bytes, 12);
    s.offTimeMs = GetLe<std::uint16_t>(bytes, 14);
    const std::uint8_t switches = bytes[16];
    s.scheduleEnabled = switches & kScheduleEnabled;
    s.daily = switches & kDaily;
    s.dataloggerEnabled = switches & kDataloggerEnabled;
    s.digitalFilterEnabled = switches & kDigitalFilterEnabled;
    s.bluetoothEnabled = switches & kBluetoothEnabled;
    s.cycleStartsWithOnTime = switches & kCycleStartsWithOnTime;
    s.stationSeriesNumber = GetLe<std::uint32_t>(bytes, 17);
    s.chainageMeters = GetLe<std::uint32_t>(bytes, 21);
    s.onOffsetMs = GetLe<std::uint16_t>(bytes, 25);
    s.offOffsetMs = GetLe<std::uint16_t>(bytes, 27);
    s.fastAcquisitionMinutes = GetLe<std::uint16_t>(bytes, 29);
    s.meterRange = StoredMeterRange(bytes[31]);
    // The note runs to its zero byte, or to the end of the file when it has none.
    const auto note = bytes.subspan(kNoteOffset);
    // A file without a zero byte here yields a 73-byte note, longer than the 60 bytes
    // NormalizeSchedule keeps.
    const auto end = std::find(note.begin(), note.end(), std::uint8_t{0});
    s.notes.assign(note.begin(), end);
    return s;
}

// Reads size bytes as one request would, taking short reads from pipes or
// signals in its stride; false when fewer arrive.
bool ReadFully(int fd, std::uint8_t* data, std::size_t size) {
    return ReadFull(fd, data, size) == static_cast<ssize_t>(size);
}

} // namespace

std::string ScheduleFileName(std::uint8_t number) {
    // std::to_string promotes the byte to an integer, so 3 gives "sch3.bin" and not a character.
    return "sch" + std::to_string(number) + ".bin";
}

// No separator is put before the folder, so rootPath must end in a slash: "/mnt/x/" and "sch1.bin"
// give "/mnt/x/schedule/sch1.bin".
std::string ScheduleFilePath(const std::string& rootPath, const std::string& name) {
    return rootPath + "schedule/" + name;
}

std::string ScheduleFilePattern(const std::string& rootPath) {
    return rootPath + "schedule/sch*.bin";
}

std::int64_t JoinDateAndTime(std::int64_t dateValue, std::int64_t timeValue) {
    // Floor division, so a count before 1970 still splits into a day and a time of day.
    const auto floorDiv = [](std::int64_t v) {
        // Division truncates toward zero, so -1 / 86400 is 0 with remainder -1, and the correction
        // makes it day -1. An exact -86400 has no remainder and is day -1 already.
        return v / kSecondsPerDay - (v % kSecondsPerDay < 0 ? 1 : 0);
    };
    // Lies in 0 to 86399 for either sign: a timeValue of 90000 gives 3600, and with a dateValue of
    // -1 the result is -86400 + 3600 = -82800.
    const std::int64_t timeOfDay = timeValue - floorDiv(timeValue) * kSecondsPerDay;
    return floorDiv(dateValue) * kSecondsPerDay + timeOfDay;
}

// The order matters: the off time is limited by the corrected cycle time, and both offsets by the
// on and off times that result.
void NormalizeSchedule(ScheduleSettings& s) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t d;
    // On overflow d holds a wrapped value, so it is replaced by one with the true sign, which the
    // clamps below then handle.
    if (__builtin_sub_overflow(s.scheduleEnd, s.scheduleStart, &d))
        d = s.scheduleEnd > s.scheduleStart ? kMax : -1;
    if (d < 0)
        d = 0;
    else if (d > kMaxDuration)
        d = kMaxDuration;
    if (s.daily && d >= kSecondsPerDay)
        d = kSecondsPerDay;
    // Compares against kMax - d because scheduleStart + d could itself overflow.
    s.scheduleEnd = s.scheduleStart > kMax - d ? kMax : s.scheduleStart + d;

    if (s.cycleTimeMs > kMaxMilliseconds)
        s.cycleTimeMs = kMaxMilliseconds;
    // Keeps the subtraction below from wrapping. Cycle 70000 with off time 65000 becomes 60000 and
    // 60000, an on time of 0.
    if (s.offTimeMs > s.cycleTimeMs)
        s.offTimeMs = s.cycleTimeMs;
    const std::uint32_t onTime = s.cycleTimeMs - s.offTimeMs;
    // Zero needs its own branch, since onTime - 1 would wrap to 4294967295. With cycle 5000 and
    // off time 1000 the on time is 4000: an offset of 4500 becomes 3999, while exactly 4000 stays.
    if (onTime == 0)
        s.onOffsetMs = 0;
    else if (s.onOffsetMs > onTime)
        s.onOffsetMs = onTime - 1;
    if (s.offTimeMs == 0)
        s.offOffsetMs = 0;
    else if (s.offOffsetMs > s.offTimeMs)
        s.offOffsetMs = s.offTimeMs - 1;
    // The limit counts bytes, not characters.
    if (s.notes.size() > kNoteMaxBytes)
        s.notes.resize(kNoteMaxBytes);
}

SmallFileWriteResult WriteScheduleFile(const std::string& path, const ScheduleSettings& settings) {
    // Normalising again is a no-op for the editor, which already did; it keeps
    // any other caller from storing a negative duration or an over-long note.
    ScheduleSettings normalized = settings;
    NormalizeSchedule(normalized);
    return WriteSmallFileDurably(path, EncodeSchedule(normalized));
}

ScheduleReadOutcome ReadScheduleFile(const std::string& path, ScheduleSettings& settings) {
    int fd = -1;
    switch (OpenRegularFileForReading(path, fd)) {
    case RegularOpenOutcome::Opened:
        break;
    case RegularOpenOutcome::NotRegularFile:
        return ScheduleReadOutcome::NotRegularFile;
    case RegularOpenOutcome::CannotOpen:
        return ScheduleReadOutcome::CannotOpen;
    }
    std::array<std::uint8_t, kFileSize> bytes{};
    bool whole = ReadFully(fd, bytes.data(), kSignatureSize);
    // The read stands left of && so that it runs whatever the first one gave; whole ends up true
    // only if all 105 bytes arrived. Bytes beyond them are not looked at.
    whole = ReadFully(fd, bytes.data() + kSignatureSize, kFileSize - kSignatureSize) && whole;
    ::close(fd);
    if (!whole)
        return ScheduleReadOutcome::ReadShort;
    if (std::memcmp(bytes.data(), kSignature, kSignatureSize) != 0)
        return ScheduleReadOutcome::NotScheduleFile;
    settings = DecodeSchedule(bytes);
    return ScheduleReadOutcome::Read;
}

} // namespace kelsit
