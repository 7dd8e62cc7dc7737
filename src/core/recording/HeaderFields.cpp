/*
 * Turns one decoded header record into a flat list of labelled fields, each with its printed text
 * ready. Small helpers build the entries by kind: plain integers, integers with implied decimals,
 * versions and single flag bits, while the UTC date and the notes are filled in directly. Nothing
 * is kept between calls, and the fields own copies of their strings, so the list can outlive the
 * header.
 */
#include "recording/HeaderFields.h"

#include "base/IsoTime.h"
#include "base/NumberFormat.h"
#include "recording/RecordingReader.h"

#include <cinttypes>

namespace kelsit {
namespace {

// The text is made from the integer, not from the double, so it keeps its last digits even above
// 2^53, where a double no longer holds every whole number.
HeaderField Whole(std::string name, std::uint64_t value) {
    HeaderField field{std::move(name), HeaderField::Kind::Number, static_cast<double>(value), 0, {}};
    field.text = std::to_string(value);
    return field;
}

// A stored integer shown with `decimals` places: 111 as 1.11.
HeaderField Scaled(std::string name, std::int64_t stored, int decimals, double scale) {
    HeaderField field{std::move(name), HeaderField::Kind::Number, stored / scale, 0, {}};
    field.text = ScaledText(stored, decimals);
    return field;
}

// A version in hundredths, 110 as "1.10": text to anything that would read 1.1.
HeaderField Version(std::string name, std::uint16_t hundredths) {
    HeaderField field = Scaled(std::move(name), hundredths, 2, 100.0);
    field.kind = HeaderField::Kind::Version;
    return field;
}

// Gives 0 or 1 whatever the bit's position: a set kFlagCycleOnFirst yields 1, not its mask value
// 8.
std::uint64_t Bit(const HeaderRecord& header, std::uint32_t flag) {
    return header.Flag(flag) ? 1 : 0;
}

} // namespace

std::vector<HeaderField> HeaderFields(const HeaderRecord& h) {
    std::vector<HeaderField> fields;
    fields.push_back(Whole("Signature", h.signature));
    fields.push_back(Whole("FileType", h.fileType));
    fields.push_back(Version("RKM1 Firmware Version", h.firmwareVersion));
    fields.push_back(Whole("Record Version", h.recordVersion));
    fields.push_back(Whole("Station Series", h.stationSeries));
    fields.push_back(Whole("Chainage(m)", h.chainage));
    fields.push_back(Whole("File Start Date(ms)", h.fileStartDate));
    // Same instant as the entry before, but held in time; number stays 0 for this kind.
    fields.push_back(
        {"File Start Date(UTC)", HeaderField::Kind::Time, 0, h.fileStartDate, IsoUtc(h.fileStartDate)});
    fields.push_back(Whole("Off Duration(ms)", h.offDuration));
    fields.push_back(Whole("Cycle Duration(ms)", h.cycleDuration));
    fields.push_back(Whole("Wave Print Interval(mins)", h.wavePrintInterval));
    // This label changes with the Extended Low Range flag, so it can't be looked up by one fixed
    // name.
    fields.push_back(Whole(std::string(MeterRangeLabel(h)), h.meterRange));
    fields.push_back(Whole("On Offset(ms)", h.onOffset));
    fields.push_back(Whole("Off Offset(ms)", h.offOffset));
    fields.push_back(Scaled("Latitude(deg)", h.latitude, 7, kCoordinateScale));
    fields.push_back(Scaled("Longitude(deg)", h.longitude, 7, kCoordinateScale));
    fields.push_back(Whole("Altitude(m)", h.altitude));
    fields.push_back({"Notes", HeaderField::Kind::Text, 0, 0, std::string(h.Notes())});
    fields.push_back(Whole("Serial Number", h.serialNumber));
    fields.push_back(Whole("Digital Filter", Bit(h, kFlagDigitalFilter)));
    fields.push_back(Whole("No GPS Mode", Bit(h, kFlagNoGpsMode)));
    fields.push_back(Whole("Extended Low Range", Bit(h, kFlagExtendedLowRange)));
    fields.push_back(Whole("Cycle On First", Bit(h, kFlagCycleOnFirst)));
    fields.push_back(Version("TVX1 Firmware Version", h.tvx1FirmwareVersion));
    fields.push_back(Whole("UTC Offset", h.utcOffset));
    fields.push_back(Whole("GPS Type", h.gpsType));
    return fields;
}

std::string_view MeterRangeLabel(const HeaderRecord& header) {
    return header.Flag(kFlagExtendedLowRange) ? "Meter Range(0=12V 1=20V 2=60V 3=150V)"
                                              : "Meter Range(0=6V 1=20V 2=60V 3=150V)";
}

} // namespace kelsit
