#pragma once
// A survey walked as crews walk it, with the true chainage of every cycle
// known: a pipeline laid out in metres east and north of a point near 52 N,
// 14 E, a surveyor who walks along it (either way), stands, walks back or
// drives, one cycle a second, and GPS fixes every few seconds scattered as a
// consumer receiver scatters them (a normal error of the given size on each
// axis, from a fixed seed, so every run builds the same bytes).

#include "base/SplitMix64.h"
#include "recording/DataFileBuilder.h"
#include "recording/DataFileRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

class TestWalk {
  public:
    static constexpr std::uint64_t kStart = 451234567000; // 2014-04-19 14:56:07 UTC
    static constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180.0;
    static constexpr double kLatitude = 52.0;
    static constexpr double kLongitude = 14.0;

    struct Point {
        double east = 0; // metres
        double north = 0;
    };

    struct Options {
        std::uint32_t chainage = 1000; // the header's: where the walk starts
        bool descending = false;       // walked towards falling chainage
        std::uint32_t series = 42;
        int fixSeconds = 5;       // 0: no fixes
        double scatterMetres = 0; // standard deviation on each axis
        std::uint64_t seed = 1;
        std::uint64_t start = kStart;
        // The pipeline from the walk's start, as a line; straight north when empty.
        std::vector<Point> pipeline;
    };

    // A cycle with where it truly was: none while driving away from the pipe.
    struct Cycle {
        std::uint64_t time = 0;
        std::optional<double> chainage;
    };

    explicit TestWalk(Options options) : m_options(std::move(options)), m_random(m_options.seed) {
        if (m_options.pipeline.empty())
            m_options.pipeline = {{0, 0}, {0, 100000}};
        kelsit::HeaderRecord header;
        header.stationSeries = m_options.series;
        header.chainage = m_options.chainage;
        header.fileStartDate = m_options.start;
        header.cycleDuration = 1000;
        header.offDuration = 200;
        header.HeaderFlags = kelsit::kFlagCycleOnFirst;
        m_builder.Add(header);
        m_builder.Add(kelsit::DataPointRecord{m_options.start - 500, 0, m_offMv});
        m_position = PipelineAt(0);
    }

    // Walks along the pipeline to `along` metres from the start (back when less) at speed m/s.
    TestWalk& WalkTo(double along, double speed = 1.0) {
        while (std::abs(along - m_along) > 1e-9) {
            const double step = std::min(speed, std::abs(along - m_along));
            Tick();
            m_along += along > m_along ? step : -step;
            m_position = PipelineAt(m_along);
            m_onPipe = true;
        }
        return *this;
    }
    TestWalk& Stand(int seconds) {
        for (int i = 0; i < seconds; ++i)
            Tick();
        return *this;
    }
    // Drives in a straight line, off the pipe, to the pipeline `along` metres from the start.
    TestWalk& DriveTo(double along, double speed) {
        const Point to = PipelineAt(along);
        const Point from = m_position;
        const double length = std::hypot(to.east - from.east, to.north - from.north);
        const int seconds = static_cast<int>(std::ceil(length / speed));
        for (int i = 1; i <= seconds; ++i) {
            Tick();
            m_onPipe = false;
            const double share = static_cast<double>(i) / seconds;
            m_position = {from.east + share * (to.east - from.east),
                          from.north + share * (to.north - from.north)};
        }
        m_along = along;
        m_onPipe = true;
        return *this;
    }
    // Walks east, off the pipe, until `metres` east of it (back towards it when
    // less; 0 is on it again), at speed m/s.
    TestWalk& StepAside(double metres, double speed = 1.0) {
        const Point on = PipelineAt(m_along);
        while (std::abs(metres - m_aside) > 1e-9) {
            Tick();
            const double step = std::min(speed, std::abs(metres - m_aside));
            m_aside += metres > m_aside ? step : -step;
            m_position = {on.east + m_aside, on.north};
            m_onPipe = m_aside == 0;
        }
        return *this;
    }
    // The potentials of the cycles from here on (millivolts).
    TestWalk& Potentials(std::int32_t onMv, std::int32_t offMv) {
        m_onMv = onMv;
        m_offMv = offMv;
        return *this;
    }

    double TrueChainage(double along) const {
        return m_options.chainage + (m_options.descending ? -along : along);
    }
    // Where `along` metres from the start lies, as a fix would give it without error.
    Point PipelineAt(double along) const {
        const std::vector<Point>& line = m_options.pipeline;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const double length =
                std::hypot(line[i].east - line[i - 1].east, line[i].north - line[i - 1].north);
            if (along <= length || i + 1 == line.size()) {
                const double share = length > 0 ? along / length : 0.0;
                return {line[i - 1].east + share * (line[i].east - line[i - 1].east),
                        line[i - 1].north + share * (line[i].north - line[i - 1].north)};
            }
            along -= length;
        }
        return line.front();
    }
    static double Latitude(const Point& p) { return kLatitude + p.north / kMetresPerDegree; }
    static double Longitude(const Point& p) {
        return kLongitude + p.east / (kMetresPerDegree * std::cos(kLatitude * std::numbers::pi / 180.0));
    }

    const std::vector<Cycle>& Cycles() const { return m_cycles; }
    std::uint64_t Time() const { return m_options.start + static_cast<std::uint64_t>(m_second) * 1000; }
    const kelsit::DataFileBuilder& Builder() const { return m_builder; }
    bool WriteFile(const std::string& path) const { return m_builder.WriteFile(path); }
    // The true chainage at the cycle recorded at or just before time.
    std::optional<double> ChainageAt(std::uint64_t time) const {
        std::optional<double> found;
        for (const Cycle& cycle : m_cycles)
            if (cycle.time <= time)
                found = cycle.chainage;
        return found;
    }

  private:
    // One second: a cycle where the surveyor is, and a fix when one is due.
    void Tick() {
        const std::uint64_t time = Time();
        m_builder.Add(kelsit::DataPointRecord{time, 5, m_onMv});
        m_builder.Add(kelsit::DataPointRecord{time + 500, 3, m_offMv});
        m_cycles.push_back({time, m_onPipe ? std::optional<double>(TrueChainage(m_along)) : std::nullopt});
        if (m_options.fixSeconds > 0 && m_second % m_options.fixSeconds == 0)
            m_builder.Add(Fix(time + 100));
        ++m_second;
    }
    kelsit::GpsPointRecord Fix(std::uint64_t time) {
        const Point p{m_position.east + Normal() * m_options.scatterMetres,
                      m_position.north + Normal() * m_options.scatterMetres};
        return {time,
                static_cast<std::int32_t>(std::lround(Latitude(p) * 1e7)),
                static_cast<std::int32_t>(std::lround(Longitude(p) * 1e7)),
                10,
                12,
                9,
                1};
    }
    // A standard normal number (Box-Muller over the fixed sequence).
    double Normal() {
        const double u1 = (static_cast<double>(m_random.Next() >> 11) + 1.0) / 9007199254740993.0;
        const double u2 = static_cast<double>(m_random.Next() >> 11) / 9007199254740992.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }

    Options m_options;
    kelsit::SplitMix64 m_random;
    kelsit::DataFileBuilder m_builder;
    std::vector<Cycle> m_cycles;
    int m_second = 0;
    double m_along = 0;
    Point m_position;
    bool m_onPipe = true;
    double m_aside = 0; // metres east of the pipe
    std::int32_t m_onMv = -1200;
    std::int32_t m_offMv = -950;
};
