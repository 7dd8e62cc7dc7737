#pragma once
// One recording as the viewer draws it: its cycles' potentials against time
// and against distance along the GPS track, its waveform bursts and its fixes.
// Filled record by record in one pass over the file; the envelopes grow as
// the cycles arrive, so a 100 MB recording needs no second look at the file.

#include "PlotData.h"
#include "recording/DataFileRecords.h"
#include "recording/RecordingReader.h"
#include "survey/ChainagePlan.h"
#include "survey/FixAcceptance.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelsit::viewer {

// Logger time (ms since 2000-01-01 UTC) as seconds since 1970-01-01 UTC.
double LoggerTimeToUnixSeconds(std::uint64_t loggerTime);

struct WaveBurst {
    std::uint64_t number = 0;    // 1 for the recording's first burst
    std::uint64_t startTime = 0; // logger time of its first point
    std::size_t first = 0;       // its points are [first, first + points) of RecordingSeries::wave
    std::size_t points = 0;
};

// The points of every burst one after the other: one allocation for all of
// them, not three for each of the thousands of bursts of a long recording.
// The logger times its points in whole milliseconds, so their time into the
// burst is one too: 4 bytes rather than a double's 8, at the peak of an opening.
struct WavePoints {
    std::vector<std::uint32_t> msIntoBurst; // at most UINT32_MAX (49 days) into the burst
    std::vector<float> dc; // volts
    std::vector<float> ac;
};

struct TrackFix {
    std::uint64_t time = 0; // logger time
    // Degrees times 10,000,000, as the logger records them: 8 bytes where two
    // doubles take 16. Latitude() and Longitude() give the degrees the core does.
    std::int32_t latitudeE7 = 0;
    std::int32_t longitudeE7 = 0;
    double distance = 0; // chainage (metres): the header's plus the distance walked up to this fix
    // None when the fix counts for position, else why not; a rejected fix has
    // no distance of its own and never joins the track. Kept as the core's
    // code, not its name: 32 bytes a fix in all.
    std::optional<survey::FixRejection> rejection;
    bool Accepted() const { return !rejection; }
    double Latitude() const { return CoordinateDegrees(latitudeE7); }
    double Longitude() const { return CoordinateDegrees(longitudeE7); }
};

// The indices of the series in RecordingSeries::overTime (and alongLine).
// kIrDrop: On DC minus Off DC, the drop the protection current makes through
// the soil, shown on demand and worked out when first shown.
enum SeriesIndex : std::size_t { kOnDc = 0, kOffDc = 1, kOnAc = 2, kOffAc = 3, kIrDrop = 4 };

struct RecordingSeries {
    HeaderRecord header;
    std::shared_ptr<PlotData> overTime;  // x: seconds since 1970 UTC
    std::shared_ptr<PlotData> alongLine; // x: metres; null without two usable fixes
    std::vector<WaveBurst> bursts;
    WavePoints wave;
    std::vector<TrackFix> fixes;
    std::uint64_t cycles = 0;

    // Share of the cycles whose Off DC is at or below the criterion (more
    // negative is better protected); nothing without cycles.
    std::optional<double> ShareMeeting(double criterionVolts) const;
    // Off DC of the cycle nearest in time to the fix; nothing without cycles.
    std::optional<float> OffDcNear(std::uint64_t loggerTime) const;
    // The burst as a plot of its points against milliseconds into it.
    std::shared_ptr<PlotData> BurstPlot(std::size_t burst) const;
};

// Collects a recording's records in file order.
class RecordingSeriesBuilder {
  public:
    RecordingSeriesBuilder();

    // Room for as many cycles as a file of fileBytes can hold, so the series
    // never grow by copying: a copy would hold twice the values at its peak.
    // Pages of the room that stay unused are never touched and cost no memory.
    // Waveform points and fixes get theirs when the first one comes.
    void ReserveFor(std::uint64_t fileBytes);
    // Where the fixes lie along the line; before the pass.
    void SetPlan(std::shared_ptr<const survey::RecordingPlan> plan);
    void SetHeader(const HeaderRecord& header);
    void AddCycle(std::uint64_t time, double onDc, double offDc, double onAc, double offAc); // volts
    // burst: 1 for the first; a new number starts a new burst.
    void AddWavePoint(std::uint64_t burst, std::uint64_t time, double dc, double ac);
    void AddFix(const GpsFix& fix);

    // Works out the distances along the track and hands the result over.
    RecordingSeries Finish();

  private:
    void PlaceFixes();
    void BuildAlongLine();

    struct Track; // the core's judgement of the fixes, kept out of this header
    RecordingSeries m_series;
    std::shared_ptr<Track> m_track;
    std::vector<std::shared_ptr<MinMaxEnvelope>> m_envelopes; // the series up to kIrDrop
    std::shared_ptr<const DeferredEnvelope> m_irDrop;
    std::uint64_t m_lastCycleTime = 0;
    std::uint64_t m_fileBytes = 0;
};

// The core's one criterion rule: an Off potential meets it at or below it.
bool MeetsCriterion(float offVolts, double criterionVolts);

} // namespace kelsit::viewer
