#pragma once
// The desktop session's zone for the date and time in output names. The
// application owns one for its whole run and hands it to every window; the
// schedule editor switches it to UTC, and an extraction reads it for each file,
// so a switch made while a run is under way reaches every name made after it.

#include "base/TimeConversions.h"

#include <atomic>

namespace kelsit {

class NameStampChoice {
  public:
    explicit NameStampChoice(NameStampZone zone = NameStampZone::Local) : m_zone(zone) {}

    NameStampZone Zone() const { return m_zone.load(std::memory_order_acquire); }
    // One way: nothing switches the session back to local time.
    void SwitchToUtc() { m_zone.store(NameStampZone::Utc, std::memory_order_release); }

  private:
    std::atomic<NameStampZone> m_zone;
};

} // namespace kelsit
