/*
 * Formats a recording's header and its wave, data and GPS records as CSV text. The header is built
 * with printf formats into one string and written to a file opened and closed here. Point lines,
 * one per record, are built in place in the caller's open file: Reserve gives the start, each
 * formatter returns the position after its text, and Commit takes the end. The label line of such
 * a file is a separate call that belongs before its first record.
 */
#include "convert/CsvWriters.h"

#include "base/FormatText.h"
#include "base/NumberFormat.h"
#include "base/TimeConversions.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace kelsit {
namespace {

constexpr std::string_view kPointLabels =
    "Record Type, Data Point Time(ms), AC Volts(V), DC Volts(V), Data Point Time(Excel)\r\n";

constexpr std::string_view kGpsLabels = "Record Type, Data Point Time(ms), Latitude(deg), Longitude(deg), "
                                        "Altitude(m), Sats Visible, Sats In Solution, Solution Valid, "
                                        "Data Point Time(Excel)\r\n";

// Gives an unsigned 1 or 0, the type %u expects in the flag columns.
unsigned Bit(const HeaderRecord& header, std::uint32_t flag) {
    return header.Flag(flag) ? 1u : 0u;
}

std::string HdrText(const HeaderRecord& header) {
    std::string text;
    // Labels and values are two separate lists that must change together; the meter range is
    // column 12 in both. Its label is passed as length and pointer, so %.*s needs no terminating
    // zero.
    AppendPrintf(text,
                 "Record Type, Signature, FileType, RKM1 Firmware Version, Record Version, Station Series, "
                 "Chainage(m), File Start Date(ms), Off Duration(ms), Cycle Duration(ms), "
                 "Wave Print Interval(mins), %.*s, On Offset(ms), Off Offset(ms), Latitude(deg), "
                 "Longitude(deg), Altitude(m), Notes, Serial Number, Digital Filter, No GPS Mode, "
                 "Extended Low Range, Cycle On First, TVX1 Firmware Version, UTC Offset, GPS Type, "
                 "File Start Date(Excel)\n",
                 static_cast<int>(MeterRangeLabel(header).size()), MeterRangeLabel(header).data());
    const std::string notes(header.Notes());
    // Each argument must have the type its conversion reads: unsigned{} widens a field and does
    // not compile if bits could be lost, and the casts to unsigned long match %lu. The strings
    // made in place live until this call returns, so their c_str() pointers stay valid.
    AppendPrintf(
        text,
        "%u,%lu,%u,%s,%u,%lu,%lu,%" PRIu64 ",%u,%u,%u,%u,%u,%u,%s,%s,%u,\"%s\",%u,%u,%u,%u,%u,"
        "%u,%u,%u,%s\n",
        static_cast<unsigned>(RecordType::Header), static_cast<unsigned long>(header.signature),
        unsigned{header.fileType}, ScaledText(header.firmwareVersion, 2).c_str(),
        unsigned{header.recordVersion}, static_cast<unsigned long>(header.stationSeries),
        static_cast<unsigned long>(header.chainage), header.fileStartDate, unsigned{header.offDuration},
        unsigned{header.cycleDuration}, unsigned{header.wavePrintInterval}, unsigned{header.meterRange},
        unsigned{header.onOffset}, unsigned{header.offOffset}, ScaledText(header.latitude, 7).c_str(),
        ScaledText(header.longitude, 7).c_str(), unsigned{header.altitude}, notes.c_str(),
        static_cast<unsigned>(header.serialNumber), Bit(header, kFlagDigitalFilter),
        Bit(header, kFlagNoGpsMode), Bit(header, kFlagExtendedLowRange), Bit(header, kFlagCycleOnFirst),
        unsigned{header.tvx1FirmwareVersion}, unsigned{header.utcOffset}, unsigned{header.gpsType},
        EightDecimalsText(ToExcelDate(header.fileStartDate)).c_str());
    return text;
}

// "%u,%I64u,%#.3f,%#.3f,%#.8f\n" for wave and data points.
template <typename Point>
void AppendPointLine(OutputFile& file, LineTimeTexts& times, RecordType type, const Point& point) {
    // The 128 bytes must hold the longest line: 7 go to the type digit, four commas and the line
    // end, the rest to the four numbers. The type is one character, so its value must stay below
    // 10.
    char* const start = file.Reserve(128);
    char* p = start;
    *p++ = static_cast<char>('0' + static_cast<int>(type));
    *p++ = ',';
    p = times.milliseconds.Format(p, point.time);
    *p++ = ',';
    p = FormatScaled(p, point.ac, 3);
    *p++ = ',';
    p = FormatScaled(p, point.dc, 3);
    *p++ = ',';
    p = times.serialDate.Format(p, point.time);
    *p++ = '\r';
    *p++ = '\n';
    file.Commit(p);
}

} // namespace

void AppendPrintf(std::string& text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    text += FormatTextV(format, args);
    va_end(args);
}

HdrFileOutcome WriteHdrFile(const std::string& path, const HeaderRecord& header) {
    OutputFile file;
    if (!file.Create(path))
        return HdrFileOutcome::CannotCreate;
    // This text ends its lines in a bare \n and goes through AppendText; the label constants
    // already hold \r\n and use Append.
    file.AppendText(HdrText(header));
    // Written is reported only once the close has succeeded too.
    return file.Close() ? HdrFileOutcome::Written : HdrFileOutcome::WriteFailed;
}

void WriteRkmHeaderLine(OutputFile& file) {
    file.Append(kPointLabels);
}
void WriteWavHeaderLine(OutputFile& file) {
    file.Append(kPointLabels);
}
void WriteGpsHeaderLine(OutputFile& file) {
    file.Append(kGpsLabels);
}

void AppendDataPointLine(OutputFile& file, LineTimeTexts& times, const DataPointRecord& point) {
    AppendPointLine(file, times, RecordType::DataPoint, point);
}

void AppendWavePointLine(OutputFile& file, LineTimeTexts& times, const WavePointRecord& point) {
    AppendPointLine(file, times, RecordType::WavePoint, point);
}

// "%u,%I64u,%#.7f,%#.7f,%u,%u,%u,%u,%#.8f\n"
void AppendGpsPointLine(OutputFile& file, LineTimeTexts& times, const GpsPointRecord& point) {
    // Nine columns need more room than a point line's five; 11 bytes are the type digit, eight
    // commas and the line end.
    char* const start = file.Reserve(160);
    char* p = start;
    *p++ = static_cast<char>('0' + static_cast<int>(RecordType::GpsPoint));
    *p++ = ',';
    p = times.milliseconds.Format(p, point.time);
    *p++ = ',';
    p = FormatScaled(p, point.latitude, 7);
    *p++ = ',';
    p = FormatScaled(p, point.longitude, 7);
    *p++ = ',';
    p = FormatUnsigned(p, point.altitude);
    *p++ = ',';
    p = FormatUnsigned(p, point.satsVisible);
    *p++ = ',';
    p = FormatUnsigned(p, point.satsInSolution);
    *p++ = ',';
    p = FormatUnsigned(p, point.solutionValid);
    *p++ = ',';
    p = times.serialDate.Format(p, point.time);
    *p++ = '\r';
    *p++ = '\n';
    file.Commit(p);
}

} // namespace kelsit
