/*
 * Turns a stream of data points into the rows of the COMPOSITE CSV file. Feed and FeedAll pass the
 * points to the pairing, and for each pair it returns WriteRow formats both points as one line,
 * straight into space reserved in the output file. Start has to come first, because rows depend on
 * the mode and offsets it takes from the header; Create then opens the file and writes the
 * preamble and labels. While no file is open, points still advance the pairing but give no rows.
 */
#include "convert/CompositePairer.h"

#include "base/NumberFormat.h"
#include "base/TimeConversions.h"
#include "convert/CsvWriters.h"

#include <cinttypes>

namespace kelsit {
namespace {

// WriteRow puts out values by position, first point then second, whatever the mode. Only the
// labels differ between modes, so a column moved here has to move in kOffFirstColumns and in
// WriteRow too.
constexpr std::string_view kOnFirstColumns =
    "Data Point On DC(mV), Data Point Off DC(mV), Date(DDMMYY UTC), On Start Time(HHMMSS UTC), "
    "Off Start Time(HHMMSS UTC), Data Point On AC(mV), Data Point Off AC(mV), Data Point On Time(ms), "
    "Data Point Off Time(ms), Data Point On Time(Excel), Data Point Off Time(Excel)\r\n";

constexpr std::string_view kOffFirstColumns =
    "Data Point Off DC(mV), Data Point On DC(mV), Date(DDMMYY UTC), Off Start Time(HHMMSS UTC), "
    "On Start Time(HHMMSS UTC), Data Point Off AC(mV), Data Point On AC(mV), Data Point Off Time(ms), "
    "Data Point On Time(ms), Data Point Off Time(Excel), Data Point On Time(Excel)\r\n";

unsigned Bit(const HeaderRecord& header, std::uint32_t flag) {
    return header.Flag(flag) ? 1u : 0u;
}

// The arguments must follow the labels in the format one for one. Preamble lines end in \n alone,
// while the column labels and rows end in \r\n.
std::string PreambleText(const HeaderRecord& header) {
    std::string text = "RKM1 Datalogger Composite CSV Data File\n\n";
    const std::string_view meterRange = MeterRangeLabel(header);
    const std::string notes(header.Notes());
    // The range label is a string_view, so it is printed by length with %.*s rather than relying
    // on a terminator. The ScaledText and EightDecimalsText temporaries live until this whole call
    // ends, which keeps their c_str() pointers valid.
    AppendPrintf(text,
                 "RKM1 Firmware Version,%s\n"
                 "Record Version,%u\n"
                 "Station Series,%lu\n"
                 "Chainage(m),%lu\n"
                 "File Start Date(ms),%" PRIu64 "\n"
                 "Off Duration(ms),%u\n"
                 "Cycle Duration(ms),%u\n"
                 "Wave Print Interval(mins),%u\n"
                 "%.*s,%u\n"
                 "On Offset(ms),%u\n"
                 "Off Offset(ms),%u\n"
                 "Latitude(deg),%s\n"
                 "Longitude(deg),%s\n"
                 "Altitude(m),%u\n"
                 "Notes,\"%s\"\n"
                 "Serial Number,%u\n"
                 "Digital Filter,%u\n"
                 "No GPS Mode,%u\n"
                 "Extended Low Range,%u\n"
                 "Cycle On First,%u\n"
                 "TVX1 Firmware Version,%s\n"
                 "UTC Offset,%u\n"
                 "GPS Type,%u\n"
                 "File Start Date(Excel),%s\n\n\n",
                 ScaledText(header.firmwareVersion, 2).c_str(), unsigned{header.recordVersion},
                 static_cast<unsigned long>(header.stationSeries),
                 static_cast<unsigned long>(header.chainage), header.fileStartDate,
                 unsigned{header.offDuration}, unsigned{header.cycleDuration},
                 unsigned{header.wavePrintInterval}, static_cast<int>(meterRange.size()), meterRange.data(),
                 unsigned{header.meterRange}, unsigned{header.onOffset}, unsigned{header.offOffset},
                 ScaledText(header.latitude, 7).c_str(), ScaledText(header.longitude, 7).c_str(),
                 unsigned{header.altitude}, notes.c_str(), static_cast<unsigned>(header.serialNumber),
                 Bit(header, kFlagDigitalFilter), Bit(header, kFlagNoGpsMode),
                 Bit(header, kFlagExtendedLowRange), Bit(header, kFlagCycleOnFirst),
                 ScaledText(header.tvx1FirmwareVersion, 2).c_str(), unsigned{header.utcOffset},
                 unsigned{header.gpsType}, EightDecimalsText(ToExcelDate(header.fileStartDate)).c_str());
    return text;
}

// The UTC stamp of a period's start; a time before its offset has none (0 and 0).
[[gnu::always_inline]] inline UtcStamp StartStamp(UtcStampMaker& maker, std::uint64_t time,
                                                  std::uint16_t offset) {
    // The subtraction is unsigned: a time of 300 less an offset of 500 would wrap to a huge number
    // instead of going negative. A time of 86400500 with offset 500 gives 86400000, the start of
    // 2000-01-02, so date 020100 and time 000000.
    return time < offset ? UtcStamp{} : maker.Make(time - offset);
}

} // namespace

// Clears the kept stamps and texts along with the pairing, so nothing formatted for an earlier
// recording carries over. The output file is left as it is.
void CompositePairer::Start(const HeaderRecord& header) {
    m_pairing.Start(header);
    m_onOffset = header.onOffset;
    m_offOffset = header.offOffset;
    m_firstStamps = {};
    m_secondStamps = {};
    m_firstTimes = {};
    m_secondTimes = {};
    m_stampTexts = {};
}

// Needs the same header as Start: the labels follow its flag directly, while WriteRow goes by the
// mode held in the pairing.
bool CompositePairer::Create(const std::string& path, const HeaderRecord& header) {
    if (!m_file.Create(path))
        return false;
    m_file.AppendText(PreambleText(header));
    m_file.Append(header.Flag(kFlagCycleOnFirst) ? kOnFirstColumns : kOffFirstColumns);
    return true;
}

void CompositePairer::Feed(const DataPointRecord& point) {
    const std::optional<CyclePairing::Pair> pair = m_pairing.Feed(point);
    if (pair && m_file.IsOpen())
        WriteRow(pair->first, pair->second);
}

void CompositePairer::FeedAll(std::span<const DataPointRecord> points) {
    if (!m_file.IsOpen()) {
        // The pairing must see every point even without a file, or its place in the cycle would be
        // lost.
        for (const DataPointRecord& point : points)
            m_pairing.Feed(point);
        return;
    }
    // A local copy is not reloaded after every row's stores; WriteRow reads only
    // the mode, which Start set.
    CyclePairing pairing = m_pairing;
    for (const DataPointRecord& point : points) {
        if (const std::optional<CyclePairing::Pair> pair = pairing.Feed(point))
            WriteRow(pair->first, pair->second);
    }
    // Stored back so that a point still held at the end of this batch can pair with the first
    // point of the next one.
    m_pairing = pairing;
}

// "%li,%li,%06lu,%06lu,%06lu,%li,%li,%I64u,%I64u,%#.8f,%#.8f\n"
void CompositePairer::WriteRow(const DataPointRecord& first, const DataPointRecord& second) {
    // The first point is the on reading in an on-first recording and the off reading otherwise, so
    // the offsets swap with the mode.
    const bool onFirst = m_pairing.OnFirst();
    const std::uint16_t firstOffset = onFirst ? m_onOffset : m_offOffset;
    const std::uint16_t secondOffset = onFirst ? m_offOffset : m_onOffset;
    // Each point has its own stamp maker, which remembers one day. With a shared one, pairs that
    // straddle midnight would work out the date again for both points of every row.
    const UtcStamp firstStart = StartStamp(m_firstStamps, first.time, firstOffset);
    const UtcStamp secondStart = StartStamp(m_secondStamps, second.time, secondOffset);

    // The formatters get only the write position and no limit, so a whole row has to fit in these
    // 256 bytes; a new column must be counted against them.
    char* p = m_file.Reserve(256);
    p = FormatSigned(p, first.dc);
    *p++ = ',';
    p = FormatSigned(p, second.dc);
    *p++ = ',';
    // The row has a single date, that of the first point's start. If the second starts after
    // midnight, its time stands beside the earlier day.
    p = m_stampTexts.firstDate.Format(p, firstStart.date);
    *p++ = ',';
    p = m_stampTexts.firstTime.Format(p, firstStart.time);
    *p++ = ',';
    p = m_stampTexts.secondTime.Format(p, secondStart.time);
    *p++ = ',';
    p = FormatSigned(p, first.ac);
    *p++ = ',';
    p = FormatSigned(p, second.ac);
    *p++ = ',';
    // These and the serial dates show the recorded times; only the HHMMSS columns and the date
    // have the offset taken off.
    p = m_firstTimes.milliseconds.Format(p, first.time);
    *p++ = ',';
    p = m_secondTimes.milliseconds.Format(p, second.time);
    *p++ = ',';
    p = m_firstTimes.serialDate.Format(p, first.time);
    *p++ = ',';
    p = m_secondTimes.serialDate.Format(p, second.time);
    *p++ = '\r';
    *p++ = '\n';
    m_file.Commit(p);
}

bool CompositePairer::Close() {
    return m_file.Close();
}

} // namespace kelsit
