#pragma once
// The values of a fix's nearest cycle that the map exports carry, by name:
// KML declares them as typed schema fields, GPX writes them as extension
// elements, so GIS tools read numbers rather than a sentence.

#include "recording/RecordingReader.h"

#include <array>
#include <string>

namespace kelsit {

struct MapCycleField {
    const char* name;        // "off_dc_v"
    const char* kmlType;     // "float", or "string" for the time
    const char* displayName; // "Off DC (V)"
    std::string (*text)(const CycleSample& cycle);
};

// On and Off DC and AC in volts with three decimals, then the cycle's time.
extern const std::array<MapCycleField, 5> kMapCycleFields;

} // namespace kelsit
