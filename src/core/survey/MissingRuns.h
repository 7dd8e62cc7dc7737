#pragma once
// Runs of cycles missing a rule, the same for every rule and every caller: a
// run is at least runCycles consecutive cycles missing it, and runs fewer than
// mergeCycles meeting cycles apart are one. A Mark is whatever the caller
// places a cycle by (a moment, a chainage).

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kelsit::survey {

template <typename Mark> class MissingRuns {
  public:
    struct Run {
        Mark from;
        Mark to;
        std::uint64_t cycles = 0; // from its first missing cycle to its last, meeting ones between included
        double worst = 0;         // the highest value among the missing cycles
    };

    MissingRuns(std::uint64_t runCycles, std::uint64_t mergeCycles)
        : m_runCycles(runCycles), m_mergeCycles(mergeCycles) {}

    // One cycle; a run that this cycle closes is returned.
    std::optional<Run> OnCycle(bool meets, double value, const Mark& here) {
        return meets ? OnMeeting() : OnMissing(value, here);
    }
    // The same for a cycle known to meet or to miss the rule.
    std::optional<Run> OnMeeting() {
        ++m_cycles;
        m_streak = 0;
        if (m_run && ++m_meetingSince >= m_mergeCycles)
            return Close();
        return std::nullopt;
    }
    std::optional<Run> OnMissing(double value, const Mark& here) {
        ++m_cycles;
        if (m_streak++ == 0) {
            m_streakStart = here;
            m_streakWorst = value;
        }
        m_streakWorst = std::max(m_streakWorst, value);
        if (m_streak < m_runCycles)
            return std::nullopt;
        if (!m_run) {
            m_run = Run{m_streakStart, here, 0, m_streakWorst};
            m_firstCycle = m_cycles - m_streak;
        }
        m_run->to = here;
        m_run->worst = std::max(m_run->worst, m_streakWorst);
        m_run->cycles = m_cycles - m_firstCycle;
        m_meetingSince = 0;
        return std::nullopt;
    }

    // True when neither a run nor a streak is open: a cycle that meets then
    // changes nothing but the count, and AddMeeting may stand for it.
    bool Idle() const { return !m_run && m_streak == 0; }
    // count cycles that meet, taken while Idle().
    void AddMeeting(std::uint64_t count) { m_cycles += count; }

    // A cycle that cannot be judged ends any run and streak.
    std::optional<Run> Interrupt() {
        m_streak = 0;
        return Close();
    }

    std::optional<Run> Close() {
        std::optional<Run> run = std::move(m_run);
        m_run.reset();
        return run;
    }

    // Calls visit(mark) for each mark held for a run still open, for a caller that updates them.
    template <typename Visit> void ForEachHeldMark(Visit&& visit) {
        if (m_streak > 0) // else a later streak takes a new start
            visit(m_streakStart);
        if (m_run) {
            visit(m_run->from);
            visit(m_run->to);
        }
    }

  private:
    std::uint64_t m_runCycles;
    std::uint64_t m_mergeCycles;
    std::uint64_t m_cycles = 0;
    std::uint64_t m_streak = 0;
    Mark m_streakStart{};
    double m_streakWorst = 0;
    std::optional<Run> m_run;
    std::uint64_t m_firstCycle = 0;
    std::uint64_t m_meetingSince = 0;
};

} // namespace kelsit::survey
