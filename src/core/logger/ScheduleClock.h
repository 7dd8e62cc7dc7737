#pragma once
// The schedule clock: second counts read as plain calendar values, no zone.

#include <cstdint>

namespace kelsit {

// Seconds east of UTC of the computer's standard time, plus 3600 when its
// zone has a daylight-saving rule this year. Reads the zone as TZ and tzdata
// give it; the result does not depend on any earlier time-zone call.
std::int64_t ComputeClockOffset();

// The current UTC time plus clockOffset, in whole seconds.
std::int64_t ScheduleClockNow(std::int64_t clockOffset);

} // namespace kelsit
