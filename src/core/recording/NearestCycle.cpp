#include "recording/NearestCycle.h"

namespace kelsit {
namespace {

// Fixes without cycles between them are rare; a file of nothing but fixes must
// not make the waiting list grow with the file.
constexpr std::size_t kMaxWaiting = 4096;

std::uint64_t Distance(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

void NearestCycle::OnCycle(const CycleSample& cycle) {
    Release(cycle);
    m_previous = cycle;
}

void NearestCycle::OnGpsFix(const GpsFix& fix) {
    m_waiting.push_back(fix);
    if (m_waiting.size() >= kMaxWaiting)
        Release(std::nullopt);
}

void NearestCycle::Finish() {
    Release(std::nullopt);
}

void NearestCycle::Release(const std::optional<CycleSample>& next) {
    for (const GpsFix& fix : m_waiting) {
        if (!next)
            m_sink(fix, m_previous);
        else if (!m_previous || Distance(next->time, fix.time) < Distance(m_previous->time, fix.time))
            m_sink(fix, next);
        else
            m_sink(fix, m_previous);
    }
    m_waiting.clear();
}

} // namespace kelsit
