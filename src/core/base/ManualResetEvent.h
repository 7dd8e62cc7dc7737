#pragma once
// An event that stays signalled for every waiter until it is reset.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelsit {

class ManualResetEvent {
  public:
    explicit ManualResetEvent(bool signalled) : m_signalled(signalled) {}

    void Set();
    void Reset();
    // Polls without changing the state (a wait with time-out 0).
    bool IsSet() const;
    // True when the event was or became signalled within the time-out.
    bool Wait(std::chrono::milliseconds timeout) const;

  private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_signalled;
};

} // namespace kelsit
