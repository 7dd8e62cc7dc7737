#include "RecordingSeries.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelsit::viewer {
namespace {

constexpr double kUnixSecondsAt2000 = 946684800.0;

struct SeriesLook {
    const char* name;
    QColor color;
    bool rightAxis;
};

// On: the protection current flows; Off: the instant-off potential that the
// criterion judges. AC on the right-hand axis, lighter.
const SeriesLook kLooks[] = {
    {"On DC", QColor(0x1f, 0x5f, 0xbf), false},
    {"Off DC", QColor(0xe2, 0x70, 0x1a), false},
    {"On AC", QColor(0x6f, 0xa8, 0xdc), true},
    {"Off AC", QColor(0xb3, 0x86, 0xd1), true},
};

std::shared_ptr<PlotData> PotentialPlot(AxisKind kind, const QString& xTitle,
                                        const std::vector<std::shared_ptr<MinMaxEnvelope>>& envelopes) {
    auto plot = std::make_shared<PlotData>();
    plot->xKind = kind;
    plot->xTitle = xTitle;
    plot->leftTitle = QObject::tr("DC potential (V)");
    plot->rightTitle = QObject::tr("AC potential (V)");
    for (std::size_t i = 0; i < envelopes.size(); ++i)
        plot->series.push_back({QObject::tr(kLooks[i].name), QStringLiteral("V"), kLooks[i].color,
                                kLooks[i].rightAxis, envelopes[i]});
    return plot;
}

} // namespace

double LoggerTimeToUnixSeconds(std::uint64_t loggerTime) {
    return static_cast<double>(loggerTime) / 1000.0 + kUnixSecondsAt2000;
}

double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadius = 6371008.8;
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * kRadians, dLon = (lon2 - lon1) * kRadians;
    const double a = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::pow(std::sin(dLon / 2), 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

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
    auto plot = std::make_shared<PlotData>();
    plot->xKind = AxisKind::Number;
    plot->xTitle = QObject::tr("Time into the burst (ms)");
    plot->leftTitle = QObject::tr("DC potential (V)");
    plot->rightTitle = QObject::tr("AC potential (V)");
    plot->xs = b.msIntoBurst;
    auto dc = std::make_shared<MinMaxEnvelope>();
    auto ac = std::make_shared<MinMaxEnvelope>();
    for (std::size_t i = 0; i < b.dc.size(); ++i) {
        dc->Append(b.dc[i]);
        ac->Append(b.ac[i]);
    }
    plot->series.push_back({QObject::tr("DC"), QStringLiteral("V"), kLooks[kOnDc].color, false, dc});
    plot->series.push_back({QObject::tr("AC"), QStringLiteral("V"), kLooks[kOnAc].color, true, ac});
    return plot;
}

RecordingSeriesBuilder::RecordingSeriesBuilder() {
    for (int i = 0; i < 4; ++i)
        m_envelopes.push_back(std::make_shared<MinMaxEnvelope>());
    m_series.overTime = PotentialPlot(AxisKind::Time, QObject::tr("Time (UTC)"), m_envelopes);
}

void RecordingSeriesBuilder::Reserve(std::size_t cycles) {
    m_series.overTime->xs.reserve(cycles);
    for (const std::shared_ptr<MinMaxEnvelope>& envelope : m_envelopes)
        envelope->Reserve(cycles);
}

void RecordingSeriesBuilder::SetHeader(const HeaderRecord& header) {
    m_series.header = header;
}

void RecordingSeriesBuilder::AddCycle(std::uint64_t time, double onDc, double offDc, double onAc,
                                      double offAc) {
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
    if (bursts.empty() || bursts.back().number != burst)
        bursts.push_back({burst, time, {}, {}, {}});
    WaveBurst& b = bursts.back();
    b.msIntoBurst.push_back(time >= b.startTime ? static_cast<double>(time - b.startTime) : 0.0);
    b.dc.push_back(static_cast<float>(dc));
    b.ac.push_back(static_cast<float>(ac));
}

void RecordingSeriesBuilder::AddFix(std::uint64_t time, double latitude, double longitude) {
    // Zero, zero is what a receiver reports before it has a fix.
    if (latitude == 0 && longitude == 0)
        return;
    if (std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return;
    TrackFix fix{time, latitude, longitude, static_cast<double>(m_series.header.chainage)};
    if (!m_series.fixes.empty()) {
        const TrackFix& last = m_series.fixes.back();
        fix.distance = last.distance + GreatCircleMetres(last.latitude, last.longitude, latitude, longitude);
    }
    m_series.fixes.push_back(fix);
}

RecordingSeries RecordingSeriesBuilder::Finish() {
    BuildAlongLine();
    return std::move(m_series);
}

void RecordingSeriesBuilder::BuildAlongLine() {
    const std::vector<TrackFix>& fixes = m_series.fixes;
    if (fixes.size() < 2 || fixes.back().time <= fixes.front().time)
        return;
    // Each cycle between the first and the last fix sits at the distance
    // interpolated between the fixes around it in time. Times ascend, so those
    // cycles are one run of the time view's: its values are shared, not copied.
    const std::vector<double>& times = m_series.overTime->xs;
    const double firstFix = LoggerTimeToUnixSeconds(fixes.front().time);
    const double lastFix = LoggerTimeToUnixSeconds(fixes.back().time);
    const auto begin = std::lower_bound(times.begin(), times.end(), firstFix);
    const auto end = std::upper_bound(begin, times.end(), lastFix);
    if (begin == end)
        return;
    auto plot = PotentialPlot(AxisKind::Number, QObject::tr("Distance along the line (m)"), m_envelopes);
    for (PlotSeries& series : plot->series)
        series.firstIndex = static_cast<std::size_t>(begin - times.begin());
    plot->xs.reserve(static_cast<std::size_t>(end - begin));
    std::size_t segment = 0;
    double lastDistance = fixes.front().distance;
    for (auto at = begin; at != end; ++at) {
        const double t = *at;
        while (segment + 2 < fixes.size() && LoggerTimeToUnixSeconds(fixes[segment + 1].time) < t)
            ++segment;
        const TrackFix& a = fixes[segment];
        const TrackFix& b = fixes[segment + 1];
        const double ta = LoggerTimeToUnixSeconds(a.time), tb = LoggerTimeToUnixSeconds(b.time);
        const double share = tb > ta ? std::clamp((t - ta) / (tb - ta), 0.0, 1.0) : 0.0;
        lastDistance = std::max(lastDistance, a.distance + share * (b.distance - a.distance));
        plot->xs.push_back(lastDistance);
    }
    m_series.alongLine = plot;
}

} // namespace kelsit::viewer
