#pragma once
// Which GPS fixes count for position along the line. A receiver reports fixes
// it does not trust (no valid solution, too few satellites, 0/0 before its
// first fix) and, now and then, a fix far from where the surveyor walks; none
// of these may move the chainage.

#include "recording/RecordingReader.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelsit::survey {

constexpr std::uint8_t kMinSatellitesInSolution = 4;
// Faster than anyone walks or drives along a pipeline while recording.
constexpr double kMaxSpeedMetresPerSecond = 15.0;
// Consecutive jumps, each plausible from the one before, after which the track
// starts again from the last of them: the fix they all jump from was the one
// that was off (typically a receiver's first fix before it settled).
constexpr int kJumpsBeforeStartingAgain = 3;

// One byte: an optional rejection is then returned in a register, not built
// in memory piece by piece and read back whole, which stalls the processor.
enum class FixRejection : std::uint8_t {
    Invalid,          // Solution Valid is zero
    TooFewSatellites, // fewer than kMinSatellitesInSolution in the solution
    NullIsland,       // latitude 0 and longitude 0
    Jump,             // faster than kMaxSpeedMetresPerSecond from the accepted fix before
};

// "invalid", "too few satellites", "0/0", "jump".
std::string_view RejectionName(FixRejection rejection);

// Distance in metres between two points on the earth (haversine, mean radius).
double GreatCircleMetres(double latitude1, double longitude1, double latitude2, double longitude2);

// A point (degrees) with the cosine of its latitude, which every distance from
// it needs: a fix measured against several others has it worked out once.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    double cosLatitude = 1;

    static GeoPoint Of(double latitude, double longitude);
};

// The same distance as above, to the last bit.
double GreatCircleMetres(const GeoPoint& a, const GeoPoint& b);

// GreatCircleMetres(a, b) <= metres, always the same answer, but without its
// sines when the points are close (within a few kilometres) and their distance
// is not within a hundred-thousandth of metres.
bool WithinMetres(const GeoPoint& a, const GeoPoint& b, double metres);

// Judges the fixes of one recording in file order.
class FixFilter {
  public:
    // Nothing when the fix is accepted (it then becomes the one later fixes are
    // measured from); otherwise why it is not.
    std::optional<FixRejection> Judge(const GpsFix& fix);

    // The metres from the accepted fix before to the last accepted one; 0 when
    // the track started again there.
    double LastStep() const { return m_lastStep; }
    // Whether the track started again at the last accepted fix.
    bool Restarted() const { return m_restarted; }
    // Where the last accepted fix is; only once a fix was accepted.
    const GeoPoint& LastPoint() const { return m_lastPoint; }

  private:
    bool StartsAgain(const GpsFix& jump);

    // The last accepted fix: its time and where it is.
    std::optional<std::uint64_t> m_lastAcceptedTime;
    GeoPoint m_lastPoint;
    double m_lastStep = 0;
    bool m_restarted = false;
    std::optional<GpsFix> m_lastJump;
    int m_agreeingJumps = 0;
};

} // namespace kelsit::survey
