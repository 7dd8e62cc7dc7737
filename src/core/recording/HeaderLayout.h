#pragma once
// Where each field of a header record lies in the record's body: the one
// layout that the reader and the builder of data files both follow.

#include "recording/DataFileRecords.h"

#include <cstddef>

namespace kelsit {

inline constexpr std::size_t kHeaderNotesOffset = 45; // kNotesSize bytes of text

// Calls visit(offset, field) for each number of the header, in the record's
// order; Header is HeaderRecord or const HeaderRecord.
template <typename Header, typename Visit> void ForEachHeaderNumber(Header& h, Visit&& visit) {
    visit(0, h.signature);
    visit(4, h.fileType);
    visit(5, h.firmwareVersion);
    visit(7, h.recordVersion);
    visit(8, h.stationSeries);
    visit(12, h.chainage);
    visit(16, h.fileStartDate);
    visit(24, h.offDuration);
    visit(26, h.cycleDuration);
    visit(28, h.wavePrintInterval);
    visit(30, h.meterRange);
    visit(31, h.onOffset);
    visit(33, h.offOffset);
    visit(35, h.latitude);
    visit(39, h.longitude);
    visit(43, h.altitude);
    visit(301, h.serialNumber);
    visit(305, h.HeaderFlags);
    visit(309, h.utcOffset);
    visit(311, h.companionUnnamed);
    visit(313, h.tvx1FirmwareVersion);
    visit(315, h.gpsType);
}

} // namespace kelsit
