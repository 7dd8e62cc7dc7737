/*
 * Encodes recording records as a type byte followed by a little-endian body, and generates whole
 * synthetic recordings from a set of options. DataFileBuilder gathers the encoded bytes, while
 * RecordingGenerator decides what goes in. The generator expects AppendHeader once and then
 * AppendCycle repeatedly, and it carries the cycle count, the next burst and fix times and the
 * random state from call to call. MakeRecording returns the result in memory; WriteRecording runs
 * the same sequence but hands it to a file piece by piece.
 */
#include "recording/DataFileBuilder.h"

#include "base/LittleEndian.h"
#include "io/OutputFile.h"
#include "recording/HeaderLayout.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kelsit {
namespace {

// Wave and data points share one layout and differ only in the type byte. N includes that byte,
// while the offsets 0, 8 and 12 count from the one after it.
template <std::size_t N>
std::array<std::uint8_t, N> PointRecord(RecordType type, std::uint64_t time, std::int32_t ac,
                                        std::int32_t dc) {
    std::array<std::uint8_t, N> record{};
    record[0] = static_cast<std::uint8_t>(type);
    std::span<std::uint8_t> body(record.data() + 1, N - 1);
    PutLe<std::uint64_t>(body, 0, time);
    PutLe<std::int32_t>(body, 8, ac);
    PutLe<std::int32_t>(body, 12, dc);
    return record;
}

// One 50 Hz period in ten 2 ms steps, per mille of the amplitude.
constexpr std::int32_t kSinePerMille[10] = {0, 588, 951, 951, 588, 0, -588, -951, -951, -588};
constexpr std::uint64_t kWaveStepMs = 2;

} // namespace

std::array<std::uint8_t, 1 + kHeaderBodySize> EncodeRecord(const HeaderRecord& h) {
    std::array<std::uint8_t, 1 + kHeaderBodySize> record{};
    record[0] = static_cast<std::uint8_t>(RecordType::Header);
    std::span<std::uint8_t> body(record.data() + 1, kHeaderBodySize);
    ForEachHeaderNumber(h, [body](std::size_t offset, const auto& field) {
        // The field's own type sets how many bytes are written, so changing a type in HeaderRecord
        // changes the file layout. The const reference has to be stripped before PutLe can use it.
        PutLe<std::remove_cvref_t<decltype(field)>>(body, offset, field);
    });
    std::memcpy(body.data() + kHeaderNotesOffset, h.notes.data(), kNotesSize);
    return record;
}

std::array<std::uint8_t, 1 + kPointBodySize> EncodeRecord(const WavePointRecord& p) {
    return PointRecord<1 + kPointBodySize>(RecordType::WavePoint, p.time, p.ac, p.dc);
}

std::array<std::uint8_t, 1 + kPointBodySize> EncodeRecord(const DataPointRecord& p) {
    return PointRecord<1 + kPointBodySize>(RecordType::DataPoint, p.time, p.ac, p.dc);
}

// The fields sit back to back without padding, from the time at 0 to the validity byte at 20.
std::array<std::uint8_t, 1 + kGpsBodySize> EncodeRecord(const GpsPointRecord& g) {
    std::array<std::uint8_t, 1 + kGpsBodySize> record{};
    record[0] = static_cast<std::uint8_t>(RecordType::GpsPoint);
    std::span<std::uint8_t> body(record.data() + 1, kGpsBodySize);
    PutLe<std::uint64_t>(body, 0, g.time);
    PutLe<std::int32_t>(body, 8, g.latitude);
    PutLe<std::int32_t>(body, 12, g.longitude);
    PutLe<std::uint16_t>(body, 16, g.altitude);
    PutLe<std::uint8_t>(body, 18, g.satsVisible);
    PutLe<std::uint8_t>(body, 19, g.satsInSolution);
    PutLe<std::uint8_t>(body, 20, g.solutionValid);
    return record;
}

void SetNotes(HeaderRecord& header, std::string_view text) {
    // Clearing first keeps the tail of a longer earlier note from showing behind a shorter one. A
    // text of kNotesSize bytes or more fills the field and leaves no zero at its end.
    header.notes.fill('\0');
    std::memcpy(header.notes.data(), text.data(), std::min(text.size(), kNotesSize));
}

DataFileBuilder& DataFileBuilder::Add(const HeaderRecord& header) {
    return AddBytes(EncodeRecord(header));
}
DataFileBuilder& DataFileBuilder::Add(const WavePointRecord& point) {
    return AddBytes(EncodeRecord(point));
}
DataFileBuilder& DataFileBuilder::Add(const DataPointRecord& point) {
    return AddBytes(EncodeRecord(point));
}
DataFileBuilder& DataFileBuilder::Add(const GpsPointRecord& point) {
    return AddBytes(EncodeRecord(point));
}

// Takes the bytes as they are, so a caller can also add an incomplete record. They must not lie in
// this builder's own buffer, which the insertion may move.
DataFileBuilder& DataFileBuilder::AddBytes(std::span<const std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DataFileBuilder& DataFileBuilder::AddBytes(std::initializer_list<std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DataFileBuilder& DataFileBuilder::DropLast(std::size_t count) {
    // Dropping more than there is empties the builder: 15 from 10 bytes leaves 0, where a plain
    // subtraction would wrap.
    m_bytes.resize(m_bytes.size() - std::min(count, m_bytes.size()));
    return *this;
}

bool DataFileBuilder::WriteFile(const std::string& path) const {
    OutputFile file;
    if (!file.Create(path))
        return false;
    file.Append(std::string_view(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()));
    return file.Close();
}

HeaderRecord MakeRecordingHeader(const RecordingOptions& o) {
    HeaderRecord h;
    // Written low byte first, the number becomes 52 4B 4D 31, the text in reading order.
    h.signature = 0x314D4B52; // "RKM1"
    h.fileType = 1;
    h.firmwareVersion = o.firmwareVersion;
    h.recordVersion = 2;
    h.stationSeries = o.stationSeries;
    h.chainage = o.chainage;
    h.fileStartDate = o.startTime;
    h.offDuration = o.offDuration;
    h.cycleDuration = o.cycleDuration;
    h.wavePrintInterval = o.wavePrintInterval;
    h.meterRange = 1;
    h.onOffset = o.onOffset;
    h.offOffset = o.offOffset;
    h.latitude = o.latitude;
    h.longitude = o.longitude;
    h.altitude = 118;
    SetNotes(h, o.notes);
    h.serialNumber = o.serialNumber;
    // The cycle bit must agree with the order in which AppendCycle writes its points, since
    // CyclePairing::Start takes the order from it.
    h.HeaderFlags = kFlagDigitalFilter | (o.cycleOnFirst ? kFlagCycleOnFirst : 0u);
    h.utcOffset = 0;
    h.tvx1FirmwareVersion = o.tvx1FirmwareVersion;
    h.gpsType = 1;
    return h;
}

// Both due times begin at the start time, so the first cycle already carries a burst and a fix
// when their intervals are above zero.
RecordingGenerator::RecordingGenerator(const RecordingOptions& options)
    : m_options(options), m_random(options.seed), m_nextBurst(options.startTime),
      m_nextFix(options.startTime) {}

// Fixed arithmetic, so a seed gives the same recording everywhere.
std::int32_t RecordingGenerator::Noise(std::int32_t amplitude) {
    // Each call takes one number from the sequence, so adding, removing or reordering calls
    // changes all that follows for a given seed.
    const std::uint64_t z = m_random.Next();
    // An amplitude of 15 gives a span of 31, remainders 0 to 30 and so results from -15 to 15.
    const std::uint64_t span = 2 * static_cast<std::uint64_t>(amplitude) + 1;
    return static_cast<std::int32_t>(z % span) - amplitude;
}

std::int32_t RecordingGenerator::PoorShift(std::uint64_t time) const {
    const std::optional<CrewWalk>& walk = m_options.walk;
    if (!walk || walk->poorFor == 0 || time < m_options.startTime)
        return 0;
    const std::uint64_t into = time - m_options.startTime;
    // Written as a difference so that poorFrom + poorFor cannot overflow. With 60000 and 30000 the
    // shift applies from 60000 up to 89999 ms into the recording.
    return into >= walk->poorFrom && into - walk->poorFrom < walk->poorFor ? walk->poorShift : 0;
}

DataPointRecord RecordingGenerator::Point(std::uint64_t time, bool on) {
    DataPointRecord point;
    point.time = time;
    point.dc = (on ? m_options.onDc : m_options.offDc) + PoorShift(time) + Noise(on ? 15 : 10);
    point.ac = 12 + Noise(6);
    return point;
}

void RecordingGenerator::AppendHeader(DataFileBuilder& builder) {
    builder.Add(MakeRecordingHeader(m_options));
    // Recording starts inside a cycle: an on-first file's first point is the
    // off point of that partial cycle, which has no on partner.
    if (m_options.cycleOnFirst) {
        const std::uint64_t start = m_options.startTime;
        builder.Add(Point(start + m_options.offOffset, false));
    }
}

void RecordingGenerator::AppendCycle(DataFileBuilder& builder) {
    const RecordingOptions& o = m_options;
    // An on-first recording's first full cycle follows the off period it began in.
    const std::uint64_t firstCycle = o.startTime + (o.cycleOnFirst ? o.offDuration : 0u);
    // Computed from the cycle count. With cycle 5000 and off time 1000, an off-first cycle 0 has
    // its off period at +0 and on at +1000; an on-first one has on at +1000 and off at +5000.
    const std::uint64_t cycleStart = firstCycle + m_cycle * o.cycleDuration;
    // The durations are unsigned, so an off time longer than the cycle gives 0 here and not a huge
    // number.
    const std::uint64_t onDuration = o.cycleDuration > o.offDuration ? o.cycleDuration - o.offDuration : 0;
    const std::uint64_t onStart = o.cycleOnFirst ? cycleStart : cycleStart + o.offDuration;
    const std::uint64_t offStart = o.cycleOnFirst ? cycleStart + onDuration : cycleStart;
    ++m_cycle;

    // Bursts fall only on cycle starts, so the interval is a minimum. At one minute and 7000 ms
    // cycles the first comes at 0, the next at 63000, and then 123000 is due and 126000 is used.
    if (o.wavePrintInterval > 0 && cycleStart >= m_nextBurst) {
        AppendWaveBurst(builder, onStart, true);
        m_nextBurst = cycleStart + std::uint64_t{o.wavePrintInterval} * 60000u;
    }
    // Works like the burst above, but this interval is in seconds and that one in minutes.
    if (o.gpsInterval > 0 && cycleStart >= m_nextFix) {
        AppendGpsFix(builder, cycleStart + 40);
        m_nextFix = cycleStart + std::uint64_t{o.gpsInterval} * 1000u;
    }
    // The on point is drawn first in both modes; only the two Add calls below follow the file
    // order that the pairing relies on.
    const DataPointRecord on = Point(onStart + o.onOffset, true);
    const DataPointRecord off = Point(offStart + o.offOffset, false);
    builder.Add(o.cycleOnFirst ? on : off);
    builder.Add(o.cycleOnFirst ? off : on);
}

void RecordingGenerator::AppendWaveBurst(DataFileBuilder& builder, std::uint64_t start, bool on) {
    // Level and amplitude are set once per burst, so a poor stretch that begins or ends inside it
    // does not show.
    const std::int32_t level = (on ? m_options.onDc : m_options.offDc) + PoorShift(start);
    const std::int32_t amplitude = 25 + Noise(3);
    for (std::uint16_t i = 0; i < m_options.wavePointsPerBurst; ++i) {
        WavePointRecord point;
        point.time = start + i * kWaveStepMs;
        // Multiplies before dividing to keep the fraction: amplitude 25 at step 2 gives 25 * 951 /
        // 1000 = 23, before noise of one either way.
        point.ac = amplitude * kSinePerMille[i % 10] / 1000 + Noise(1);
        point.dc = level + Noise(4);
        builder.Add(point);
    }
}

namespace {

// Millimetres walked by time (ms into the recording): a steady pace, but for
// the stop. A walk of more than 100 km (a day and more, in a file made large
// on purpose) starts again where it began, so that coordinates stay in range.
std::int64_t MillimetresWalked(const CrewWalk& walk, std::uint64_t elapsed) {
    constexpr std::uint64_t kLongestWalk = 100'000'000;
    std::uint64_t moving = elapsed;
    // Time spent standing is taken off. With stopAt 60000 and stopFor 30000, 75000 elapsed counts
    // as 60000 and 100000 as 70000.
    if (elapsed > walk.stopAt)
        moving = elapsed - std::min(elapsed - walk.stopAt, walk.stopFor);
    // Whole seconds and the rest are multiplied separately to keep the products small. 70500 ms at
    // 1200 mm/s gives 84000 + 600 = 84600 mm.
    return static_cast<std::int64_t>(moving / 1000 * walk.millimetresPerSecond % kLongestWalk +
                                     moving % 1000 * walk.millimetresPerSecond / 1000);
}

} // namespace

void RecordingGenerator::AppendGpsFix(DataFileBuilder& builder, std::uint64_t time) {
    std::int32_t north = 0; // units of 1e-7 degrees from the start
    std::int32_t east = 0;
    if (const std::optional<CrewWalk>& walk = m_options.walk) {
        // The difference is unsigned, so time must not precede the start; AppendCycle passes a
        // moment 40 ms into a cycle.
        const std::int64_t millimetres = MillimetresWalked(*walk, time - m_options.startTime);
        // The factor is per metre and the distance in millimetres, hence the division, done last
        // to keep precision: 84600 mm at 90 units per metre gives 7614.
        north = static_cast<std::int32_t>(millimetres * walk->latitudePerMetre / 1000);
        east = static_cast<std::int32_t>(millimetres * walk->longitudePerMetre / 1000);
    } else {
        // About 1.1 m north and 0.7 m east per fix.
        north = east = static_cast<std::int32_t>(m_fixCount * 100u % 100000000u);
    }
    GpsPointRecord fix;
    fix.time = time;
    fix.latitude = m_options.latitude + north + Noise(15);
    fix.longitude = m_options.longitude + east + Noise(15);
    fix.altitude = static_cast<std::uint16_t>(118 + Noise(3));
    fix.satsVisible = static_cast<std::uint8_t>(10 + Noise(2));
    // Visible satellites range from 8 to 12, so this stays between 6 and 10.
    fix.satsInSolution = static_cast<std::uint8_t>(fix.satsVisible - 2);
    fix.solutionValid = 1;
    ++m_fixCount;
    builder.Add(fix);
}

std::vector<std::uint8_t> MakeRecording(const RecordingOptions& options) {
    RecordingGenerator generator(options);
    DataFileBuilder builder;
    generator.AppendHeader(builder);
    // Only whole cycles are added, so the result can run past targetSize, and a target smaller
    // than the header still yields the header.
    while (builder.Size() < options.targetSize)
        generator.AppendCycle(builder);
    return builder.Bytes();
}

bool WriteRecording(const std::string& path, const RecordingOptions& options) {
    constexpr std::size_t kPiece = 1024 * 1024;
    OutputFile file;
    if (!file.Create(path))
        return false;
    RecordingGenerator generator(options);
    DataFileBuilder builder;
    std::uint64_t written = 0;
    generator.AppendHeader(builder);
    for (;;) {
        // Counts what is on file plus what is still held, which makes this stop after the same
        // cycle as MakeRecording.
        const bool done = written + builder.Size() >= options.targetSize;
        // The size is checked between cycles, so a piece may exceed 1 MiB by part of a cycle. The
        // last piece goes out whatever its size.
        if (done || builder.Size() >= kPiece) {
            file.Append(
                std::string_view(reinterpret_cast<const char*>(builder.Bytes().data()), builder.Size()));
            // Has to come before Clear, which empties the builder and with it the size being
            // added.
            written += builder.Size();
            builder.Clear();
            // Stops at a failed write, since a large target would otherwise keep generating cycles
            // to no use.
            if (file.Failed() || done)
                break;
        }
        generator.AppendCycle(builder);
    }
    return file.Close();
}

} // namespace kelsit
