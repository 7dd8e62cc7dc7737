#include "convert/StemClaim.h"

namespace kelsit {

StemOrder::StemOrder(std::size_t places) : m_places(places) {}

void StemOrder::WaitForTurn(std::size_t place, const std::string& stem) {
    std::unique_lock lock(m_mutex);
    m_places.at(place).state = State::Named;
    m_places[place].stem = stem;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return MayChoose(place); });
}

void StemOrder::Finish(std::size_t place) {
    {
        std::lock_guard lock(m_mutex);
        m_places.at(place).state = State::Finished;
        while (m_firstUnfinished < m_places.size() && m_places[m_firstUnfinished].state == State::Finished)
            ++m_firstUnfinished;
    }
    m_changed.notify_all();
}

bool StemOrder::MayChoose(std::size_t place) const {
    for (std::size_t earlier = m_firstUnfinished; earlier < place; ++earlier) {
        const Place& other = m_places[earlier];
        if (other.state == State::Unnamed ||
            (other.state == State::Named && other.stem == m_places[place].stem))
            return false;
    }
    return true;
}

} // namespace kelsit
