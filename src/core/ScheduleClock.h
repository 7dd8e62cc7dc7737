#pragma once
// The schedule clock: second counts read as plain calendar values, no zone.

#include <cstdint>

namespace kelsit {

// Seconds east of UTC of the computer's standard time, plus 3600 when its
// zone has any daylight-saving rule. Reads the zone as TZ and tzdata give it.
std::int64_t ComputeClockOffset();

// The current UTC time plus clockOffset, in whole seconds.
std::int64_t ScheduleClockNow(std::int64_t clockOffset);

} // namespace kelsit
