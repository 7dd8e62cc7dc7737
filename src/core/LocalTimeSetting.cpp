#include "LocalTimeSetting.h"

#include <atomic>

namespace kelsit {
namespace {
std::atomic<bool> g_localTimeIsUtc{false};
}

void SwitchLocalTimeToUtc() { g_localTimeIsUtc.store(true, std::memory_order_release); }

bool LocalTimeIsUtc() { return g_localTimeIsUtc.load(std::memory_order_acquire); }

bool BreakDownLocalTime(std::time_t unixTime, std::tm& out) {
    // One load, so a breakdown uses the setting before or after a switch, whole.
    if (LocalTimeIsUtc())
        return gmtime_r(&unixTime, &out) != nullptr;
    return localtime_r(&unixTime, &out) != nullptr;
}

bool BreakDownUtcTime(std::time_t unixTime, std::tm& out) { return gmtime_r(&unixTime, &out) != nullptr; }

} // namespace kelsit
