#pragma once
// Gives each GPS fix the cycle nearest to it in time, while the records stream
// past: a fix waits for the next cycle and takes whichever neighbour is closer.

#include "recording/RecordingReader.h"

#include <functional>
#include <optional>
#include <vector>

namespace kelsit {

class NearestCycle {
  public:
    using Sink = std::function<void(const GpsFix&, const std::optional<CycleSample>&)>;

    explicit NearestCycle(Sink sink) : m_sink(std::move(sink)) {}

    void OnCycle(const CycleSample& cycle);
    void OnGpsFix(const GpsFix& fix);
    // At the end of the records: the fixes still waiting take the last cycle.
    void Finish();

  private:
    void Release(const std::optional<CycleSample>& next);

    Sink m_sink;
    std::optional<CycleSample> m_previous;
    std::vector<GpsFix> m_waiting; // fixes since the previous cycle
};

} // namespace kelsit
