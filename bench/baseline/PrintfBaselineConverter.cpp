/*
 * Converts one logger data file to CSV tables with plain stdio calls, and returns 0 or a negative
 * code that tells which step failed. The source is first copied to a temporary file beside the
 * outputs, and the copy is read record by record: a type byte, then a body whose size depends on
 * the type. The header record supplies the file names and opens the tables that the later records
 * write to, so it has to come before them. Points of type 2 also go in pairs into a composite
 * table. The copy gets its final name only once every record has been read.
 */
#include "PrintfBaselineConverter.h"

#include "base/TimeConversions.h"
#include "recording/DataFileReader.h"
#include "recording/DataFileRecords.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>

namespace fs = std::filesystem;

namespace kelsit {

namespace {

// Writes the notes with each line feed as CR LF, to match the line ends of the rows. The callers
// write the quotes around them, which keep a note of several lines in one CSV field.
void PutNotes(FILE* file, const HeaderRecord& h) {
    for (char c : h.Notes()) {
        if (c == '\n')
            std::fputs("\r\n", file);
        else
            std::fputc(c, file);
    }
}

} // namespace

int PrintfBaselineConvert(const std::string& source, const std::string& prefix) {
    // The copy shares the prefix of the final name, so the rename at the end stays within one
    // folder and moves no data.
    const std::string temp = prefix + "temp.bin";
    std::error_code error;
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, error))
        return -1;
    FILE* in = std::fopen(temp.c_str(), "rb");
    if (!in)
        return -2;
    // These stay null until a header opens them, and the composite may stay null after that. The
    // closing loop therefore tests each one.
    FILE* rkm = nullptr;
    FILE* wav = nullptr;
    FILE* gps = nullptr;
    FILE* composite = nullptr;
    std::string finalName;
    // State of the pairing of type 2 points. skipFirst drops one point after a header with the
    // on-first flag, and awaitingFirst tells whether the next point opens a pair or completes the
    // held one.
    bool onFirst = false, skipFirst = false, awaitingFirst = true;
    std::uint16_t onOffset = 0, offOffset = 0;
    std::uint64_t heldTime = 0;
    std::int32_t heldAc = 0, heldDc = 0;
    int result = 0;
    unsigned char type = 0;
    // Gives the date as the number DDMMYY and the time as HHMMSS, ready for %06lu. 19 April 2014,
    // 14:56:07 becomes 190000 + 400 + 14 = 190414 and 145607. A time that converts to a negative
    // Unix time leaves both at 0.
    auto utc = [](std::uint64_t time, unsigned long& date, unsigned long& hms) {
        date = hms = 0;
        const std::int32_t unixTime = LoggerUnixTime(time);
        if (unixTime < 0)
            return;
        const std::time_t t = unixTime;
        std::tm tm{};
        gmtime_r(&t, &tm);
        date = tm.tm_mday * 10000ul + (tm.tm_mon + 1) * 100ul + (tm.tm_year >= 100 ? tm.tm_year - 100 : 0);
        hms = tm.tm_hour * 10000ul + tm.tm_min * 100ul + tm.tm_sec;
    };
    // Running out of data at a type byte is the normal end and keeps result at 0. Running out
    // inside a body is an error with its own code.
    while (result == 0 && std::fread(&type, 1, 1, in) == 1) {
        if (type == 0) {
            unsigned char body[kHeaderBodySize];
            if (std::fread(body, sizeof body, 1, in) != 1) {
                result = -7;
                break;
            }
            HeaderRecord h =
                DecodeHeader(std::span<const std::uint8_t, kHeaderBodySize>(body, kHeaderBodySize));
            // Has to run before any field is used, so that the file names, both header tables and
            // the pairing all work from the same adjusted header.
            ApplyCompanionFieldRule(h);
            // Bit 8 tells that the cycle starts with its on part. It decides the skipped point,
            // the order of the offsets and the composite's column labels, which must agree with
            // each other.
            onFirst = (h.HeaderFlags & 8) != 0;
            skipFirst = onFirst;
            onOffset = h.onOffset;
            offOffset = h.offOffset;
            // The zeros stay in the file names when the start date converts to a negative Unix
            // time.
            char date[16] = "00000000", hms[16] = "000000";
            const std::int32_t unixTime = LoggerUnixTime(h.fileStartDate);
            if (unixTime >= 0) {
                const std::time_t t = unixTime;
                std::tm tm{};
                // File names carry local time, while the dates and times in the composite rows are
                // UTC, so the two can differ by the zone's offset.
                localtime_r(&t, &tm);
                std::snprintf(date, sizeof date, "%04u%02u%02u", tm.tm_year + 1900u, tm.tm_mon + 1u,
                              unsigned(tm.tm_mday));
                std::snprintf(hms, sizeof hms, "%02u%02u%02u", unsigned(tm.tm_hour), unsigned(tm.tm_min),
                              unsigned(tm.tm_sec));
            }
            char name[4096];
            // Builds each output's name from the same parts, so the files of one recording sort
            // together. Series 42 and chainage 1500 with the suffix ".RKM" give
            // 0000042_001500_20140419_145607.RKM after the prefix.
            auto makeName = [&](const char* suffix) {
                std::snprintf(name, sizeof name, "%s%07lu_%06lu_%s_%s%s", prefix.c_str(),
                              (unsigned long)h.stationSeries, (unsigned long)h.chainage, date, hms, suffix);
                return std::string(name);
            };
            // Bit 4 marks the extended low range, which changes only the meaning of range code 0,
            // from 6 V to 12 V. The code itself is written unchanged.
            const char* range = (h.HeaderFlags & 4) ? "Meter Range(0=12V 1=20V 2=60V 3=150V)"
                                                    : "Meter Range(0=6V 1=20V 2=60V 3=150V)";
            const double excel = ToExcelDate(h.fileStartDate);
            FILE* hdr = std::fopen(makeName("_HDR.CSV").c_str(), "wb");
            std::fprintf(
                hdr,
                "Record Type, Signature, FileType, RKM1 Firmware Version, Record Version, Station Series, "
                "Chainage(m), File Start Date(ms), Off Duration(ms), Cycle Duration(ms), Wave Print "
                "Interval(mins), %s, On Offset(ms), Off Offset(ms), Latitude(deg), Longitude(deg), "
                "Altitude(m), Notes, Serial Number, Digital Filter, No GPS Mode, Extended Low Range, Cycle "
                "On First, TVX1 Firmware Version, UTC Offset, GPS Type, File Start Date(Excel)\r\n",
                range);
            // Stored integers are scaled on output: firmware 111 prints as 1.11, and a latitude of
            // 520000000 as 52.0000000. The open quote at the end begins the notes field.
            std::fprintf(hdr, "%u,%lu,%u,%#.2f,%u,%lu,%lu,%" PRIu64 ",%u,%u,%u,%u,%u,%u,%#.7f,%#.7f,%u,\"",
                         0u, (unsigned long)h.signature, h.fileType, h.firmwareVersion / 100.0,
                         h.recordVersion, (unsigned long)h.stationSeries, (unsigned long)h.chainage,
                         h.fileStartDate, h.offDuration, h.cycleDuration, h.wavePrintInterval, h.meterRange,
                         h.onOffset, h.offOffset, h.latitude / 10000000.0, h.longitude / 10000000.0,
                         h.altitude);
            PutNotes(hdr, h);
            // Each flag gets a column of its own, lowest bit first: HeaderFlags 9 prints as
            // 1,0,0,1.
            std::fprintf(hdr, "\",%u,%u,%u,%u,%u,%u,%u,%u,%#.8f\r\n", h.serialNumber, h.HeaderFlags & 1,
                         (h.HeaderFlags >> 1) & 1, (h.HeaderFlags >> 2) & 1, (h.HeaderFlags >> 3) & 1,
                         h.tvx1FirmwareVersion, h.utcOffset, h.gpsType, excel);
            std::fclose(hdr);
            const char* pointLabels =
                "Record Type, Data Point Time(ms), AC Volts(V), DC Volts(V), Data Point Time(Excel)\r\n";
            rkm = std::fopen(makeName("_RKM.CSV").c_str(), "wb");
            std::fputs(pointLabels, rkm);
            wav = std::fopen(makeName("_WAV.CSV").c_str(), "wb");
            std::fputs(pointLabels, wav);
            gps = std::fopen(makeName("_GPS.CSV").c_str(), "wb");
            std::fputs("Record Type, Data Point Time(ms), Latitude(deg), Longitude(deg), Altitude(m), Sats "
                       "Visible, Sats In Solution, Solution Valid, Data Point Time(Excel)\r\n",
                       gps);
            // Firmware below 1.11 gets no composite table. The pointer then stays null, and the
            // pairing below runs on without writing rows.
            if (h.firmwareVersion >= 111) {
                composite = std::fopen(makeName("_COMPOSITE.CSV").c_str(), "wb");
                std::fprintf(
                    composite,
                    "RKM1 Datalogger Composite CSV Data File\r\n\r\nRKM1 Firmware Version,%#.2f\r\n"
                    "Record Version,%u\r\nStation Series,%lu\r\nChainage(m),%lu\r\n"
                    "File Start Date(ms),%" PRIu64 "\r\nOff Duration(ms),%u\r\nCycle Duration(ms),%u\r\n"
                    "Wave Print Interval(mins),%u\r\n%s,%u\r\nOn Offset(ms),%u\r\nOff Offset(ms),%u\r\n"
                    "Latitude(deg),%#.7f\r\nLongitude(deg),%#.7f\r\nAltitude(m),%u\r\nNotes,\"",
                    h.firmwareVersion / 100.0, h.recordVersion, (unsigned long)h.stationSeries,
                    (unsigned long)h.chainage, h.fileStartDate, h.offDuration, h.cycleDuration,
                    h.wavePrintInterval, range, h.meterRange, h.onOffset, h.offOffset,
                    h.latitude / 10000000.0, h.longitude / 10000000.0, h.altitude);
                PutNotes(composite, h);
                std::fprintf(composite,
                             "\"\r\nSerial Number,%u\r\nDigital Filter,%u\r\nNo GPS Mode,%u\r\n"
                             "Extended Low Range,%u\r\nCycle On First,%u\r\nTVX1 Firmware Version,%#.2f\r\n"
                             "UTC Offset,%u\r\nGPS Type,%u\r\nFile Start Date(Excel),%#.8f\r\n\r\n\r\n",
                             h.serialNumber, h.HeaderFlags & 1, (h.HeaderFlags >> 1) & 1,
                             (h.HeaderFlags >> 2) & 1, (h.HeaderFlags >> 3) & 1,
                             h.tvx1FirmwareVersion / 100.0, h.utcOffset, h.gpsType, excel);
                // Each row holds the first point of a pair and then the second, so the labels swap
                // On and Off with the order of the cycle.
                std::fputs(onFirst
                               ? "Data Point On DC(mV), Data Point Off DC(mV), Date(DDMMYY UTC), On Start "
                                 "Time(HHMMSS UTC), Off Start Time(HHMMSS UTC), Data Point On AC(mV), Data "
                                 "Point Off AC(mV), Data Point On Time(ms), Data Point Off Time(ms), Data "
                                 "Point On Time(Excel), Data Point Off Time(Excel)\r\n"
                               : "Data Point Off DC(mV), Data Point On DC(mV), Date(DDMMYY UTC), Off Start "
                                 "Time(HHMMSS UTC), On Start Time(HHMMSS UTC), Data Point Off AC(mV), Data "
                                 "Point On AC(mV), Data Point Off Time(ms), Data Point On Time(ms), Data "
                                 "Point Off Time(Excel), Data Point On Time(Excel)\r\n",
                           composite);
            }
            // Kept for the rename after the loop. Without a header it stays empty, so an empty
            // source ends in -12 when the rename fails.
            finalName = makeName(".RKM");
        } else if (type == 1 || type == 2) {
            // Matches the 16 bytes of the body: 8 for the time and 4 for each voltage, with no
            // padding between them. It is read straight from the file, so the bytes are taken in
            // the machine's own order.
            struct {
                std::uint64_t time;
                std::int32_t ac, dc;
            } p;
            if (std::fread(&p, 16, 1, in) != 1) {
                result = type == 1 ? -8 : -9;
                break;
            }
            // Both point types share one row format, with the stored millivolts written as volts:
            // -850 becomes -0.850. The composite row prints the same value as -850.
            std::fprintf(type == 1 ? wav : rkm, "%u,%" PRIu64 ",%#.3f,%#.3f,%#.8f\r\n", unsigned(type),
                         p.time, p.ac / 1000.0, p.dc / 1000.0, ToExcelDate(p.time));
            if (type == 2) {
                // The skipped point is missing only from the composite, as its own row is already
                // written. With points A to E, the on-first flag gives the pairs BC and DE;
                // without it they are AB and CD, and E, left without a partner, makes no row.
                if (skipFirst) {
                    skipFirst = false;
                } else if (awaitingFirst) {
                    heldTime = p.time, heldAc = p.ac, heldDc = p.dc;
                    awaitingFirst = false;
                } else {
                    if (composite) {
                        // Each point's offset is taken off its time to get the start of its part
                        // of the cycle. Which offset comes first follows the same flag as the
                        // column labels.
                        const std::uint16_t firstOffset = onFirst ? onOffset : offOffset;
                        const std::uint16_t secondOffset = onFirst ? offOffset : onOffset;
                        unsigned long firstDate = 0, firstHms = 0, secondDate = 0, secondHms = 0;
                        // The times are unsigned, so subtracting a larger offset would wrap round
                        // to a huge value. In that case the date and time stay 0 and print as
                        // 000000.
                        if (heldTime >= firstOffset)
                            utc(heldTime - firstOffset, firstDate, firstHms);
                        if (p.time >= secondOffset)
                            utc(p.time - secondOffset, secondDate, secondHms);
                        // The row has one date column, filled from the first point. The
                        // millisecond and Excel times at its end are the points' own, without the
                        // offsets taken off.
                        std::fprintf(
                            composite,
                            "%li,%li,%06lu,%06lu,%06lu,%li,%li,%" PRIu64 ",%" PRIu64 ",%#.8f,%#.8f\r\n",
                            (long)heldDc, (long)p.dc, firstDate, firstHms, secondHms, (long)heldAc,
                            (long)p.ac, heldTime, p.time, ToExcelDate(heldTime), ToExcelDate(p.time));
                    }
                    awaitingFirst = true;
                }
            }
        } else if (type == 3) {
            unsigned char b[kGpsBodySize];
            if (std::fread(b, sizeof b, 1, in) != 1) {
                result = -10;
                break;
            }
            std::uint64_t time;
            std::int32_t lat, lon;
            std::uint16_t alt;
            // The fields are copied out by their position in the body: 18 bytes of time, position
            // and altitude, then one byte each for the two satellite counts and the validity.
            std::memcpy(&time, b, 8);
            std::memcpy(&lat, b + 8, 4);
            std::memcpy(&lon, b + 12, 4);
            std::memcpy(&alt, b + 16, 2);
            std::fprintf(gps, "%u,%" PRIu64 ",%#.7f,%#.7f,%u,%u,%u,%u,%#.8f\r\n", 3u, time, lat / 10000000.0,
                         lon / 10000000.0, alt, b[18], b[19], b[20], ToExcelDate(time));
        } else {
            // The size of an unknown record cannot be told, so there is no way to find the next
            // one and the conversion stops.
            result = -11;
        }
    }
    // Runs after errors too, so the rows written before a broken record still reach their files.
    for (FILE* f : {rkm, wav, gps, composite})
        if (f)
            std::fclose(f);
    std::fclose(in);
    if (result != 0)
        return result;
    // Clears the copy left by an earlier conversion of the same recording. The result is not
    // checked, since usually there is none to remove.
    std::remove(finalName.c_str());
    return std::rename(temp.c_str(), finalName.c_str()) == 0 ? 0 : -12;
}

} // namespace kelsit
