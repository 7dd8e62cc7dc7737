/*
 * Builds the names of a recording's output files: a stem from prefix, header numbers and time
 * stamp, then one suffix per file.
 */
#include "recording/OutputNames.h"

#include <cstdio>

namespace kelsit {

std::string MakeNameStem(const std::string& destinationPrefix, const HeaderRecord& header,
                         const NameStamp& stamp) {
    char numbers[32];
    // The widths are minimums: series 42 and chainage 1500 give "0000042_001500_". Two ten-digit
    // values need 23 bytes with the terminator, so the buffer holds them.
    std::snprintf(numbers, sizeof numbers, "%07lu_%06lu_", static_cast<unsigned long>(header.stationSeries),
                  static_cast<unsigned long>(header.chainage));
    return destinationPrefix + numbers + stamp.date + "_" + stamp.time;
}

// Variant 2 appends "_2"; 1 or less leaves the stem unchanged.
std::string StemVariant(const std::string& nameStem, int variant) {
    if (variant <= 1)
        return nameStem;
    return nameStem + "_" + std::to_string(variant);
}

OutputNames OutputNames::FromStem(const std::string& nameStem) {
    auto with = [&](std::string_view suffix) { return nameStem + std::string(suffix); };
    return {with(kHdrSuffix), with(kRkmSuffix),       with(kWavSuffix),
            with(kGpsSuffix), with(kCompositeSuffix), with(kCopySuffix)};
}

} // namespace kelsit
