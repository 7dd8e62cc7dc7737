#pragma once
// The pairing of data points into on/off cycles, purely by file order: each
// cycle is two consecutive data points, on point first in an on-first
// recording and off point first otherwise. An on-first recording's very first
// point belongs to the off period it began in and has no partner.

#include "recording/DataFileRecords.h"

#include <optional>

namespace kelsit {

class CyclePairing {
  public:
    // The two points of one cycle, in file order.
    struct Pair {
        DataPointRecord first;
        DataPointRecord second;
    };

    // Takes the mode from the header's Cycle On First bit and starts afresh.
    void Start(const HeaderRecord& header);

    // Advances the pairing; gives the pair this point completes, if any.
    std::optional<Pair> Feed(const DataPointRecord& point) {
        if (m_skipFirstPoint) {
            m_skipFirstPoint = false;
            return std::nullopt;
        }
        if (m_awaitingFirst) {
            m_held = point;
            m_awaitingFirst = false;
            return std::nullopt;
        }
        m_awaitingFirst = true;
        return Pair{m_held, point};
    }

    bool OnFirst() const { return m_onFirst; }
    // True when the next point begins a cycle: that point and the one after it
    // are then a pair, and after them the pairing is as it is now.
    bool AwaitingFirst() const { return m_awaitingFirst && !m_skipFirstPoint; }

  private:
    bool m_onFirst = false;
    DataPointRecord m_held;
    bool m_awaitingFirst = true;
    bool m_skipFirstPoint = false;
};

} // namespace kelsit
