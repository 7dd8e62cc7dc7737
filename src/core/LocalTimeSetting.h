#pragma once
// The process's local-time setting. It starts as the computer's own time zone;
// the schedule editor switches it to UTC for the rest of the run. Every
// local-time breakdown in the program goes through here, on any thread.

#include <ctime>

namespace kelsit {

// From now on local time is UTC without daylight saving. Safe from any thread.
void SwitchLocalTimeToUtc();

// True once SwitchLocalTimeToUtc has been called.
bool LocalTimeIsUtc();

// Breaks a Unix time down into local calendar time under the setting as it is
// at the moment of the call, into the caller's storage. False when the time
// cannot be broken down.
bool BreakDownLocalTime(std::time_t unixTime, std::tm& out);

// Per-call UTC breakdown into the caller's storage.
bool BreakDownUtcTime(std::time_t unixTime, std::tm& out);

} // namespace kelsit
