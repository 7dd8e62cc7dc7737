#pragma once
// The calling thread kept to the first `count` cores it may run on, and the
// threads it starts with it, as `taskset` would; the cores before come back
// at the end. For code that takes a second thread only with a core to spare.

#include <gtest/gtest.h>

#include <sched.h>
#include <string>

class CorePinning {
  public:
    explicit CorePinning(int count) {
        ::sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        }
        m_pinned = taken == count && ::sched_setaffinity(0, sizeof chosen, &chosen) == 0;
    }
    ~CorePinning() { ::sched_setaffinity(0, sizeof m_before, &m_before); }
    CorePinning(const CorePinning&) = delete;
    CorePinning& operator=(const CorePinning&) = delete;

    // False when the thread may not run on that many cores.
    bool Pinned() const { return m_pinned; }

  private:
    cpu_set_t m_before;
    bool m_pinned = false;
};

// Runs body kept to one core, then to two where the thread may use two: code
// that takes a second thread with a core to spare is tried both ways.
template <typename Body> void OnOneCoreAndOnTwo(const Body& body) {
    for (int cores : {1, 2}) {
        SCOPED_TRACE(std::to_string(cores) + (cores == 1 ? " core" : " cores"));
        const CorePinning pinning(cores);
        if (pinning.Pinned())
            body();
    }
}
