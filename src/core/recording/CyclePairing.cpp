/*
 * Resets the pairing state from a recording's header before points are fed.
 */
#include "recording/CyclePairing.h"

namespace kelsit {

void CyclePairing::Start(const HeaderRecord& header) {
    m_onFirst = header.Flag(kFlagCycleOnFirst);
    m_held = {};
    m_awaitingFirst = true;
    m_skipFirstPoint = m_onFirst;
}

} // namespace kelsit
