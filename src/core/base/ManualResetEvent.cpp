#include "base/ManualResetEvent.h"

namespace kelsit {

void ManualResetEvent::Set() {
    // Notifying under the lock keeps the event alive for the notify even when a
    // woken waiter goes on to destroy it.
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_changed.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

bool ManualResetEvent::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    if (timeout == std::chrono::milliseconds::max()) {
        // now() + max() would overflow the clock.
        m_changed.wait(lock, [this] { return m_signalled; });
        return true;
    }
    return m_changed.wait_for(lock, timeout, [this] { return m_signalled; });
}

} // namespace kelsit
