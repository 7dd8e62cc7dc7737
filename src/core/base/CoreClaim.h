#pragma once
// The cores this process may run on, shared out among its long jobs. A job
// takes a second thread only while a core is left over: two conversions side
// by side (convert -j) keep to a core each, and one alone may use two.

#include <optional>

namespace kelsit {

class CoreClaim {
  public:
    // A job's own thread: it holds a core whether or not one is free.
    static CoreClaim First();
    // One more core, when the cores this thread may run on outnumber those held.
    static std::optional<CoreClaim> Spare();
    // The cores the calling thread may run on; 1 when they cannot be learnt.
    static int UsableCores();

    CoreClaim(CoreClaim&& other) noexcept : m_held(other.m_held) { other.m_held = false; }
    CoreClaim(const CoreClaim&) = delete;
    CoreClaim& operator=(const CoreClaim&) = delete;
    CoreClaim& operator=(CoreClaim&&) = delete;
    ~CoreClaim();

  private:
    CoreClaim() = default;
    bool m_held = true;
};

} // namespace kelsit
