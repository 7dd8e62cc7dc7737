#include "RecordingSeries.h"

#include "base/HugePages.h"
#include "survey/Chainage.h"
#include "survey/Criterion.h"
#include "survey/RecordingCheck.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kelsit::viewer {
namespace {

constexpr double kUnixSecondsAt2000 = 946684800.0;

// Room reserved ahead for one kind of record at most: an enormous file's
// vectors grow past it as usual rather than ask for more memory than exists.
constexpr std::uint64_t kMostReserved = std::uint64_t(1) << 25;

// How many records of bodySize a file of fileBytes can hold, up to kMostReserved.
std::size_t MostRecords(std::uint64_t fileBytes, std::size_t bodySize) {
    return static_cast<std::size_t>(std::min(fileBytes / (1 + bodySize), kMostReserved));
}

struct SeriesLook {
    const char* name;
    QColor color;
    bool rightAxis;
    bool onDemand = false;
};

// On: the protection current flows; Off: the instant-off potential that the
// criterion judges. AC on the right-hand axis, lighter.
const SeriesLook kLooks[] = {
    {"On DC", QColor(0x1f, 0x5f, 0xbf), false},         {"Off DC", QColor(0xe2, 0x70, 0x1a), false},
    {"On AC", QColor(0x6f, 0xa8, 0xdc), true},          {"Off AC", QColor(0xb3, 0x86, 0xd1), true},
    {"IR drop", QColor(0x2e, 0x7d, 0x32), false, true},
};

// The millivolts a potential was recorded as. Volts are kept as float, which
// holds every whole millivolt up to 16 kV exactly, far beyond any range of the logger.
double Millivolts(float volts) {
    return std::nearbyint(static_cast<double>(volts) * kMillivoltsPerVolt);
}

// On DC minus Off DC of each cycle, worked out from the recorded millivolts
// as the cycle's own volts would give it; a gap stays a gap.
MinMaxEnvelope IrDropOf(const MinMaxEnvelope& on, const MinMaxEnvelope& off) {
    MinMaxEnvelope drop;
    drop.Reserve(on.Size());
    for (std::size_t i = 0; i < on.Size(); ++i) {
        const float onDc = on.Value(i);
        const float offDc = off.Value(i);
        if (std::isnan(onDc) || std::isnan(offDc)) {
            drop.Append(std::numeric_limits<float>::quiet_NaN());
            continue;
        }
        drop.Append(static_cast<float>(Millivolts(onDc) / kMillivoltsPerVolt -
                                       Millivolts(offDc) / kMillivoltsPerVolt));
    }
    return drop;
}

std::shared_ptr<PlotData> PotentialPlot(AxisKind kind, const QString& xTitle,
                                        const std::vector<std::shared_ptr<MinMaxEnvelope>>& measured,
                                        const std::shared_ptr<const DeferredEnvelope>& irDrop) {
    auto plot = std::make_shared<PlotData>();
    plot->xKind = kind;
    plot->xTitle = xTitle;
    plot->leftTitle = QObject::tr("DC potential (V)");
    plot->rightTitle = QObject::tr("AC potential (V)");
    for (std::size_t i = 0; i < std::size(kLooks); ++i)
        plot->series.push_back({QObject::tr(kLooks[i].name), QStringLiteral("V"), kLooks[i].color,
                                kLooks[i].rightAxis, i < measured.size() ? measured[i] : nullptr, 0,
                                kLooks[i].onDemand, i == kIrDrop ? irDrop : nullptr});
    return plot;
}

// A point's time into its burst; a clock that stepped back puts it at the
// start, and a burst of more than 49 days is drawn as if it ended there.
std::uint32_t MsIntoBurst(std::uint64_t time, std::uint64_t burstStart) {
    if (time <= burstStart)
        return 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(time - burstStart, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

double LoggerTimeToUnixSeconds(std::uint64_t loggerTime) {
    return static_cast<double>(loggerTime) / 1000.0 + kUnixSecondsAt2000;
}

bool MeetsCriterion(float offVolts, double criterionVolts) {
    return survey::MeetsCriterion(offVolts, criterionVolts);
}

// A fix for about every ten cycles is held while the recording is open.
static_assert(sizeof(TrackFix) <= 32);

struct RecordingSeriesBuilder::Track {
    std::shared_ptr<const survey::RecordingPlan> plan;
    std::optional<survey::ChainageTrack> chainage;
    std::uint64_t gapLimit = UINT64_MAX; // ms between cycles that is a recording gap
};

std::optional<double> RecordingSeries::ShareMeeting(double criterionVolts) const {
    if (!overTime || overTime->xs.empty())
        return std::nullopt;
    const MinMaxEnvelope& off = *overTime->series[kOffDc].envelope;
    std::size_t meeting = 0, measured = 0;
    for (std::size_t i = 0; i < off.Size(); ++i) {
        const float v = off.Value(i);
        if (std::isnan(v))
            continue;
        ++measured;
        meeting += MeetsCriterion(v, criterionVolts) ? 1 : 0;
    }
    if (measured == 0)
        return std::nullopt;
    return static_cast<double>(meeting) / static_cast<double>(measured);
}

std::optional<float> RecordingSeries::OffDcNear(std::uint64_t loggerTime) const {
    if (!overTime || overTime->xs.empty())
        return std::nullopt;
    const std::vector<double>& xs = overTime->xs;
    const double at = LoggerTimeToUnixSeconds(loggerTime);
    auto next = std::lower_bound(xs.begin(), xs.end(), at);
    std::size_t index = static_cast<std::size_t>(next - xs.begin());
    if (index == xs.size() || (index > 0 && at - xs[index - 1] < xs[index] - at))
        --index;
    const float v = overTime->series[kOffDc].envelope->Value(index);
    if (std::isnan(v))
        return std::nullopt;
    return v;
}

std::shared_ptr<PlotData> RecordingSeries::BurstPlot(std::size_t burst) const {
    if (burst >= bursts.size())
        return nullptr;
    const WaveBurst& b = bursts[burst];
    const auto first = static_cast<std::ptrdiff_t>(b.first);
    const auto end = static_cast<std::ptrdiff_t>(b.first + b.points);
    auto plot = std::make_shared<PlotData>();
    plot->xKind = AxisKind::Number;
    plot->xTitle = QObject::tr("Time into the burst (ms)");
    plot->leftTitle = QObject::tr("DC potential (V)");
    plot->rightTitle = QObject::tr("AC potential (V)");
    plot->xs.assign(wave.msIntoBurst.begin() + first, wave.msIntoBurst.begin() + end);
    auto dc = std::make_shared<MinMaxEnvelope>();
    auto ac = std::make_shared<MinMaxEnvelope>();
    for (std::size_t i = b.first; i < b.first + b.points; ++i) {
        dc->Append(wave.dc[i]);
        ac->Append(wave.ac[i]);
    }
    plot->series.push_back({QObject::tr("DC"), QStringLiteral("V"), kLooks[kOnDc].color, false, dc});
    plot->series.push_back({QObject::tr("AC"), QStringLiteral("V"), kLooks[kOnAc].color, true, ac});
    return plot;
}

RecordingSeriesBuilder::RecordingSeriesBuilder() : m_track(std::make_shared<Track>()) {
    // The series read from the file; the IR drop comes from two of them when first shown.
    for (std::size_t i = 0; i < kIrDrop; ++i)
        m_envelopes.push_back(std::make_shared<MinMaxEnvelope>());
    m_irDrop = std::make_shared<DeferredEnvelope>(
        [on = m_envelopes[kOnDc], off = m_envelopes[kOffDc]] { return IrDropOf(*on, *off); });
    m_series.overTime = PotentialPlot(AxisKind::Time, QObject::tr("Time (UTC)"), m_envelopes, m_irDrop);
}

void RecordingSeriesBuilder::ReserveFor(std::uint64_t fileBytes) {
    m_fileBytes = fileBytes;
    const std::size_t cycles = MostRecords(fileBytes, 2 * kPointBodySize + 1); // two data points each
    ReserveOnHugePages(m_series.overTime->xs, cycles);
    for (const std::shared_ptr<MinMaxEnvelope>& envelope : m_envelopes)
        envelope->Reserve(cycles);
}

void RecordingSeriesBuilder::SetPlan(std::shared_ptr<const survey::RecordingPlan> plan) {
    m_track->plan = std::move(plan);
}

void RecordingSeriesBuilder::SetHeader(const HeaderRecord& header) {
    m_series.header = header;
    if (!m_track->plan)
        m_track->plan = std::make_shared<survey::RecordingPlan>();
    m_track->chainage.emplace(m_track->plan);
    m_track->gapLimit = survey::RecordingGapLimit(header, survey::CheckThresholds{});
}

void RecordingSeriesBuilder::AddCycle(std::uint64_t time, double onDc, double offDc, double onAc,
                                      double offAc) {
    // A recording gap breaks the lines: a point without values between the cycles.
    if (m_series.cycles > 0 && time > m_lastCycleTime && time - m_lastCycleTime > m_track->gapLimit) {
        m_series.overTime->xs.push_back(
            LoggerTimeToUnixSeconds(m_lastCycleTime + (time - m_lastCycleTime) / 2));
        for (const auto& envelope : m_envelopes)
            envelope->Append(std::numeric_limits<float>::quiet_NaN());
    }
    // Plots need ascending times; a logger clock that stepped back keeps the
    // cycle at the previous time rather than breaking the order.
    m_lastCycleTime = std::max(m_lastCycleTime, time);
    m_series.overTime->xs.push_back(LoggerTimeToUnixSeconds(m_lastCycleTime));
    m_envelopes[kOnDc]->Append(static_cast<float>(onDc));
    m_envelopes[kOffDc]->Append(static_cast<float>(offDc));
    m_envelopes[kOnAc]->Append(static_cast<float>(onAc));
    m_envelopes[kOffAc]->Append(static_cast<float>(offAc));
    ++m_series.cycles;
}

void RecordingSeriesBuilder::AddWavePoint(std::uint64_t burst, std::uint64_t time, double dc, double ac) {
    std::vector<WaveBurst>& bursts = m_series.bursts;
    WavePoints& wave = m_series.wave;
    if (bursts.empty()) {
        const std::size_t points = MostRecords(m_fileBytes, kPointBodySize);
        ReserveOnHugePages(wave.msIntoBurst, points);
        ReserveOnHugePages(wave.dc, points);
        ReserveOnHugePages(wave.ac, points);
    }
    if (bursts.empty() || bursts.back().number != burst)
        bursts.push_back({burst, time, wave.dc.size(), 0});
    WaveBurst& b = bursts.back();
    wave.msIntoBurst.push_back(MsIntoBurst(time, b.startTime));
    wave.dc.push_back(static_cast<float>(dc));
    wave.ac.push_back(static_cast<float>(ac));
    ++b.points;
}

void RecordingSeriesBuilder::AddFix(const GpsFix& gps) {
    if (!m_track->chainage) {
        if (!m_track->plan)
            m_track->plan = std::make_shared<survey::RecordingPlan>();
        m_track->chainage.emplace(m_track->plan);
    }
    TrackFix fix{gps.time, gps.record.latitude, gps.record.longitude, 0, m_track->chainage->Feed(gps)};
    if (fix.Accepted())
        fix.distance = m_track->chainage->Last()->chainage;
    // Off the globe there is nothing to draw.
    if (std::abs(gps.latitude) > 90 || std::abs(gps.longitude) > 180)
        return;
    // A logger fixes its position at most about once a cycle: room for that
    // many; a file with more fixes grows the vector as usual.
    if (m_series.fixes.empty())
        ReserveOnHugePages(m_series.fixes, MostRecords(m_fileBytes, kGpsBodySize + 2 * (1 + kPointBodySize)));
    m_series.fixes.push_back(fix);
}

RecordingSeries RecordingSeriesBuilder::Finish() {
    BuildAlongLine();
    return std::move(m_series);
}

void RecordingSeriesBuilder::BuildAlongLine() {
    // The accepted fixes are visited where they are, not copied: this runs when
    // every series is full, at the peak of the memory an opening takes.
    const std::vector<TrackFix>& all = m_series.fixes;
    auto acceptedFrom = [&all](std::size_t at) {
        while (at < all.size() && !all[at].Accepted())
            ++at;
        return at;
    };
    auto point = [&all](std::size_t at) { return survey::AcceptedPoint{all[at].time, all[at].distance}; };
    const std::size_t first = acceptedFrom(0);
    std::size_t last = all.size();
    while (last > first && !all[last - 1].Accepted())
        --last;
    if (last - first < 2 || all[last - 1].time <= all[first].time)
        return;
    --last; // the last accepted fix itself
    // Each cycle between the first and the last fix sits at the distance
    // interpolated between the fixes around it in time. Times ascend, so those
    // cycles are one run of the time view's: its values are shared, not copied.
    const std::vector<double>& times = m_series.overTime->xs;
    const double firstFix = LoggerTimeToUnixSeconds(all[first].time);
    const double lastFix = LoggerTimeToUnixSeconds(all[last].time);
    const auto begin = std::lower_bound(times.begin(), times.end(), firstFix);
    const auto end = std::upper_bound(begin, times.end(), lastFix);
    if (begin == end)
        return;
    auto plot =
        PotentialPlot(AxisKind::Number, QObject::tr("Distance along the line (m)"), m_envelopes, m_irDrop);
    for (PlotSeries& series : plot->series)
        series.firstIndex = static_cast<std::size_t>(begin - times.begin());
    ReserveOnHugePages(plot->xs, static_cast<std::size_t>(end - begin));
    std::size_t segmentStart = first;
    std::size_t segmentEndAt = acceptedFrom(first + 1);
    double segmentEnd = LoggerTimeToUnixSeconds(all[segmentEndAt].time);
    double lastDistance = all[first].distance;
    for (auto at = begin; at != end; ++at) {
        const double t = *at;
        while (segmentEndAt != last && segmentEnd < t) {
            segmentStart = segmentEndAt;
            segmentEndAt = acceptedFrom(segmentEndAt + 1);
            segmentEnd = LoggerTimeToUnixSeconds(all[segmentEndAt].time);
        }
        const std::uint64_t time =
            static_cast<std::uint64_t>(std::llround((t - kUnixSecondsAt2000) * 1000.0));
        lastDistance =
            std::max(lastDistance, survey::Interpolate(point(segmentStart), point(segmentEndAt), time));
        plot->xs.push_back(lastDistance);
    }
    m_series.alongLine = plot;
}

} // namespace kelsit::viewer
