/*
 * Finds the chainage at a time in a recording by matching its accepted GPS fixes to a plan and
 * interpolating between them. The cursor reads the file forwards, feeds each fix to its track and
 * keeps the two latest accepted points, moving on until they enclose the requested time. It cannot
 * go back, so times must be asked for in ascending order.
 */
#include "survey/Chainage.h"

#include "recording/RecordWalk.h"

#include <algorithm>
#include <cmath>

namespace kelsit::survey {

std::optional<FixRejection> ChainageTrack::Feed(const GpsFix& fix) {
    if (const std::optional<FixRejection> rejection = m_filter.Judge(fix))
        return rejection;
    m_previous = m_last;
    // The plan was made from the same fixes judged the same way; should the
    // file have changed since, the chainage stays where it was known.
    const std::vector<PlannedFix>& planned = m_plan->fixes;
    // Counts accepted fixes only: a rejected one has returned above, so it does not shift the
    // match with the plan.
    const std::size_t index = m_accepted++;
    if (index < planned.size() && planned[index].time == fix.time) {
        const PlannedFix& here = planned[index];
        const bool judged = here.state == FixState::Judged;
        // Distance adds up in both directions: judged fixes at 100, 130 and 120 give 30 + 10 = 40.
        if (m_previous && judged)
            m_walked += std::abs(here.chainage - m_previous->chainage);
        m_last = AcceptedPoint{fix.time, here.chainage, judged};
    } else {
        m_last = AcceptedPoint{fix.time, m_previous ? m_previous->chainage : m_plan->headerChainage, false};
    }
    if (!m_previous)
        m_start = m_last->chainage;
    return std::nullopt;
}

ChainageCursor::ChainageCursor(const std::string& path, std::shared_ptr<const RecordingPlan> plan) {
    std::uint8_t type = 0;
    HeaderRecord header;
    if (!m_reader.Open(path) || m_reader.ReadTypeByte(type) != TypeByteResult::Read ||
        type != static_cast<std::uint8_t>(RecordType::Header) || !m_reader.ReadHeader(header)) {
        // The track stays empty here; m_ended keeps At from calling Advance, which would
        // dereference it.
        m_ended = true;
        return;
    }
    m_track.emplace(std::move(plan));
}

std::optional<double> ChainageCursor::At(std::uint64_t time) {
    while (!m_ended && (!m_after || m_after->time < time)) {
        if (!Advance())
            break;
    }
    // An exact hit needs no earlier point, so the first fix's own time has an answer. Times before
    // the first fix or after the last give none.
    if (m_after && m_after->time == time)
        return m_after->chainage;
    if (m_before && m_after && m_before->time <= time && time <= m_after->time)
        return Interpolate(*m_before, *m_after, time);
    return std::nullopt;
}

bool ChainageCursor::Advance() {
    for (;;) {
        std::uint8_t type = 0;
        if (m_reader.ReadTypeByte(type) != TypeByteResult::Read) {
            m_ended = true;
            return false;
        }
        bool read = false;
        if (type == static_cast<std::uint8_t>(RecordType::GpsPoint)) {
            GpsPointRecord record;
            read = m_reader.ReadGpsPoint(record);
            // Feed returns a reason for rejection, so an empty result means accepted; after a
            // rejected fix the loop reads on.
            if (read && !m_track->Feed(detail::MakeFix(record))) {
                m_before = m_after;
                m_after = m_track->Last();
                return true;
            }
        } else if (type == static_cast<std::uint8_t>(RecordType::DataPoint)) {
            DataPointRecord point;
            read = m_reader.ReadDataPoint(point);
        } else if (type == static_cast<std::uint8_t>(RecordType::WavePoint)) {
            WavePointRecord point;
            read = m_reader.ReadWavePoint(point);
        }
        if (!read) { // damaged: the fixes before the damage are all there are
            m_ended = true;
            return false;
        }
    }
}

} // namespace kelsit::survey
