#include "survey/FixAcceptance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelsit::survey {

std::string_view RejectionName(FixRejection rejection) {
    switch (rejection) {
    case FixRejection::Invalid:
        return "invalid";
    case FixRejection::TooFewSatellites:
        return "too few satellites";
    case FixRejection::NullIsland:
        return "0/0";
    case FixRejection::Jump:
        return "jump";
    }
    return {};
}

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
constexpr double kEarthRadius = 6371008.8;

} // namespace

GeoPoint GeoPoint::Of(double latitude, double longitude) {
    return {latitude, longitude, std::cos(latitude * kRadians)};
}

double GreatCircleMetres(const GeoPoint& a, const GeoPoint& b) {
    const double dLat = (b.latitude - a.latitude) * kRadians;
    const double dLon = (b.longitude - a.longitude) * kRadians;
    const double h =
        std::pow(std::sin(dLat / 2), 2) + a.cosLatitude * b.cosLatitude * std::pow(std::sin(dLon / 2), 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

bool WithinMetres(const GeoPoint& a, const GeoPoint& b, double metres) {
    // For angles x below 1e-3 radians sin(x) and asin(x) differ from x by less
    // than x^3 / 6, a relative 2e-7; with rounding, the plain root below is
    // within a relative 1e-6 of the haversine. Only a distance closer than
    // that to metres needs the haversine itself.
    constexpr double kSmallAngle = 1e-3;
    constexpr double kMargin = 1e-5;
    const double dLat = (b.latitude - a.latitude) * kRadians;
    const double dLon = (b.longitude - a.longitude) * kRadians;
    if (std::abs(dLat) < kSmallAngle && std::abs(dLon) < kSmallAngle) {
        const double estimate =
            kEarthRadius * std::sqrt(dLat * dLat + a.cosLatitude * b.cosLatitude * dLon * dLon);
        if (estimate > metres * (1 + kMargin) + kMargin)
            return false;
        if (estimate < metres * (1 - kMargin) - kMargin)
            return true;
    }
    return GreatCircleMetres(a, b) <= metres;
}

double GreatCircleMetres(double latitude1, double longitude1, double latitude2, double longitude2) {
    return GreatCircleMetres(GeoPoint::Of(latitude1, longitude1), GeoPoint::Of(latitude2, longitude2));
}

namespace {

// Whether b could be reached from a at the highest plausible speed, and the distance.
bool Reachable(const GeoPoint& from, std::uint64_t fromTime, const GeoPoint& to, std::uint64_t toTime,
               double& metres) {
    metres = GreatCircleMetres(from, to);
    // A clock that stepped back gives no time to cover the distance in.
    const double seconds = toTime > fromTime ? static_cast<double>(toTime - fromTime) / 1000.0 : 0.0;
    return metres <= kMaxSpeedMetresPerSecond * seconds;
}

bool Reachable(const GpsFix& a, const GpsFix& b, double& metres) {
    return Reachable(GeoPoint::Of(a.latitude, a.longitude), a.time, GeoPoint::Of(b.latitude, b.longitude),
                     b.time, metres);
}

} // namespace

bool FixFilter::StartsAgain(const GpsFix& jump) {
    double metres = 0;
    m_agreeingJumps = m_lastJump && Reachable(*m_lastJump, jump, metres) ? m_agreeingJumps + 1 : 1;
    m_lastJump = jump;
    if (m_agreeingJumps < kJumpsBeforeStartingAgain)
        return false;
    m_lastJump.reset();
    m_agreeingJumps = 0;
    return true;
}

std::optional<FixRejection> FixFilter::Judge(const GpsFix& fix) {
    // Coordinates off the globe are as meaningless as an invalid solution.
    if (fix.solutionValid == 0 || std::abs(fix.latitude) > 90 || std::abs(fix.longitude) > 180)
        return FixRejection::Invalid;
    if (fix.satsInSolution < kMinSatellitesInSolution)
        return FixRejection::TooFewSatellites;
    if (fix.record.latitude == 0 && fix.record.longitude == 0)
        return FixRejection::NullIsland;
    double step = 0;
    bool restarted = false;
    const GeoPoint point = GeoPoint::Of(fix.latitude, fix.longitude);
    if (m_lastAcceptedTime && !Reachable(m_lastPoint, *m_lastAcceptedTime, point, fix.time, step)) {
        if (!StartsAgain(fix))
            return FixRejection::Jump;
        step = 0; // the way from the fix that was off is not walked
        restarted = true;
    }
    m_lastJump.reset();
    m_agreeingJumps = 0;
    m_lastAcceptedTime = fix.time;
    m_lastPoint = point;
    m_lastStep = step;
    m_restarted = restarted;
    return std::nullopt;
}

} // namespace kelsit::survey
