#pragma once
// Conversions running at once into one folder (kelsit-cli convert -j) choose
// their output names in the order they were given, so the names, and with
// them every file's bytes, are those of the same conversions run one after
// another, however the threads are scheduled. Each conversion has a place in
// a StemOrder; once it knows its name stem it waits until every earlier place
// knows its own and every earlier one with the same stem (the same recording
// given twice, or two with the same station, chainage and start) has
// finished, then chooses its names as if it had run after them.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace kelsit {

class StemOrder {
  public:
    explicit StemOrder(std::size_t places);

    // The conversion at `place` knows its stem; returns when it may choose its names.
    void WaitForTurn(std::size_t place, const std::string& stem);
    // The conversion at `place` is done, or ended before it knew its stem.
    void Finish(std::size_t place);

  private:
    enum class State { Unnamed, Named, Finished };
    struct Place {
        State state = State::Unnamed;
        std::string stem;
    };
    bool MayChoose(std::size_t place) const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Place> m_places;
    std::size_t m_firstUnfinished = 0; // every place before it is finished
};

// One conversion's place in a StemOrder, from its start to its end: finished
// when it goes, whatever way the conversion ended.
class StemClaim {
  public:
    StemClaim(StemOrder& order, std::size_t place) : m_order(order), m_place(place) {}
    ~StemClaim() { m_order.Finish(m_place); }
    StemClaim(const StemClaim&) = delete;
    StemClaim& operator=(const StemClaim&) = delete;

    // Waits for the turn to choose names for this stem.
    void Claim(const std::string& stem) { m_order.WaitForTurn(m_place, stem); }

  private:
    StemOrder& m_order;
    const std::size_t m_place;
};

} // namespace kelsit
