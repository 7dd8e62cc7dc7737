/*
 * Shares out cores through one process-wide atomic count, raised by First and Spare and lowered
 * when a claim is destroyed.
 */
#include "base/CoreClaim.h"

#include <atomic>
#include <sched.h>

namespace kelsit {
namespace {

std::atomic<int> g_held{0};

} // namespace

int CoreClaim::UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return CPU_COUNT(&cores);
    return 1;
}

CoreClaim CoreClaim::First() {
    g_held.fetch_add(1);
    return CoreClaim();
}

std::optional<CoreClaim> CoreClaim::Spare() {
    const int usable = UsableCores();
    int held = g_held.load();
    do {
        // First ignores the limit, so the count may already be above it.
        if (held >= usable)
            return std::nullopt;
    } while (!g_held.compare_exchange_weak(held, held + 1));
    return CoreClaim();
}

CoreClaim::~CoreClaim() {
    // A moved-from claim has handed its core on.
    if (m_held)
        g_held.fetch_sub(1);
}

} // namespace kelsit
