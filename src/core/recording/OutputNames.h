#pragma once
// Names of a data file's outputs: a stem made from its header (station series,
// chainage, local start date and time) after the destination prefix, and one
// suffix per output.

#include "base/TimeConversions.h"
#include "recording/DataFileRecords.h"

#include <string>
#include <string_view>

namespace kelsit {

constexpr std::string_view kTemporaryCopyName = "temp.bin";
constexpr std::string_view kHdrSuffix = "_HDR.CSV";
constexpr std::string_view kRkmSuffix = "_RKM.CSV";
constexpr std::string_view kWavSuffix = "_WAV.CSV";
constexpr std::string_view kGpsSuffix = "_GPS.CSV";
constexpr std::string_view kCompositeSuffix = "_COMPOSITE.CSV";
constexpr std::string_view kCopySuffix = ".RKM";

// prefix + "%07lu_%06lu_%s_%s" of station series, chainage, date and time.
// The prefix is used as given (it ends in a separator); nothing is cut.
std::string MakeNameStem(const std::string& destinationPrefix, const HeaderRecord& header,
                         const NameStamp& stamp);

// The stem a data file uses when `variant` (2, 3, ...) is needed to keep it
// apart from a different recording of the same name; variant 1 is the stem.
std::string StemVariant(const std::string& nameStem, int variant);

struct OutputNames {
    std::string hdr;
    std::string rkm;
    std::string wav;
    std::string gps;
    std::string composite;
    std::string copy; // the data file's copy under its final name

    static OutputNames FromStem(const std::string& nameStem);
};

} // namespace kelsit
