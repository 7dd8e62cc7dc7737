/*
 * Gives each cycle value its name, KML type and text in one table. KML and GPX both walk it from
 * the top, so the order here is the order in the files.
 */
#include "export/MapCycleFields.h"

#include "base/IsoTime.h"
#include "export/XmlExportWriter.h"

namespace kelsit {

const std::array<MapCycleField, 5> kMapCycleFields = {{
    {"on_dc_v", "float", "On DC (V)", [](const CycleSample& c) { return VoltsText(c.on.dc); }},
    {"off_dc_v", "float", "Off DC (V)", [](const CycleSample& c) { return VoltsText(c.off.dc); }},
    {"on_ac_v", "float", "On AC (V)", [](const CycleSample& c) { return VoltsText(c.on.ac); }},
    {"off_ac_v", "float", "Off AC (V)", [](const CycleSample& c) { return VoltsText(c.off.ac); }},
    {"cycle_time", "string", "Cycle time (UTC)", [](const CycleSample& c) { return IsoUtc(c.time); }},
}};

} // namespace kelsit
