#pragma once
// Lays down a recording second by second for the survey checks: a surveyor
// walking north at 1 m/s from chainage 1000 m, one cycle a second (On -1.200 V,
// Off -0.950 V) and an accepted fix every five seconds, with calls that put in
// each thing a check should find.

#include "TempDir.h"
#include "recording/DataFileBuilder.h"
#include "recording/DataFileRecords.h"
#include "survey/Finding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class SurveyFixture {
  public:
    static constexpr std::uint64_t kStart = 451234567000; // 2014-04-19 14:56:07 UTC
    static constexpr double kMetresPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;

    explicit SurveyFixture(std::uint32_t chainage = 1000, std::uint32_t series = 42,
                           std::uint64_t start = kStart)
        : m_start(start) {
        kelsit::HeaderRecord header;
        header.stationSeries = series;
        header.chainage = chainage;
        header.fileStartDate = start;
        header.cycleDuration = 1000;
        header.offDuration = 200;
        header.HeaderFlags = kelsit::kFlagCycleOnFirst;
        m_builder.Add(header);
        // An on-first recording's first point belongs to the off period it began in.
        m_builder.Add(kelsit::DataPointRecord{start - 500, 0, -950});
    }

    // One cycle's readings (millivolts).
    struct Readings {
        std::int32_t onMv = -1200;
        std::int32_t offMv = -950;
        std::int32_t onAcMv = 5;
        std::int32_t offAcMv = 3;
    };

    // Seconds of walking with cycles and a fix every five seconds.
    SurveyFixture& Walk(int seconds) { return Seconds(seconds, 1.0, true, {}); }
    // Cycles without moving.
    SurveyFixture& Stand(int seconds) { return Seconds(seconds, 0.0, true, {}); }
    // Walking on with cycles but no fixes.
    SurveyFixture& NoFixes(int seconds) { return Seconds(seconds, 1.0, false, {}); }
    // Walking with cycles of these potentials (millivolts).
    SurveyFixture& Cycles(int seconds, std::int32_t onMv, std::int32_t offMv) {
        return Seconds(seconds, 1.0, true, {onMv, offMv});
    }
    // Cycles of these readings, with fixes, at this speed (0: standing).
    SurveyFixture& Cycles(int seconds, const Readings& readings, double metresPerSecond = 1.0) {
        return Seconds(seconds, metresPerSecond, true, readings);
    }
    // Nothing recorded: the logger stopped.
    SurveyFixture& Pause(int seconds) {
        m_second += seconds;
        return *this;
    }
    // A fix half a second into the current second, solution valid and
    // satellites as given, offset from the track by the given metres north.
    SurveyFixture& Fix(std::uint8_t valid, std::uint8_t satellites, double metresOff = 0) {
        m_builder.Add(FixAt(Time() + 500, m_metres + metresOff, valid, satellites));
        return *this;
    }
    // A fix at latitude 0, longitude 0.
    SurveyFixture& NullFix() {
        m_builder.Add(kelsit::GpsPointRecord{Time() + 500, 0, 0, 10, 9, 8, 1});
        return *this;
    }

    std::uint64_t Time() const { return m_start + static_cast<std::uint64_t>(m_second) * 1000; }
    int Second() const { return m_second; }
    double Metres() const { return m_metres; }
    kelsit::DataFileBuilder& Builder() { return m_builder; }
    bool WriteFile(const std::string& path) const { return m_builder.WriteFile(path); }

    static kelsit::GpsPointRecord FixAt(std::uint64_t time, double metresNorth, std::uint8_t valid = 1,
                                        std::uint8_t satellites = 8) {
        const double latitude = 52.0 + metresNorth / kMetresPerDegree;
        return {time, static_cast<std::int32_t>(latitude * 1e7 + 0.5), -14567890, 10, 12, satellites, valid};
    }

  private:
    SurveyFixture& Seconds(int seconds, double speed, bool fixes, const Readings& readings) {
        for (int i = 0; i < seconds; ++i) {
            m_builder.Add(kelsit::DataPointRecord{Time(), readings.onAcMv, readings.onMv});
            m_builder.Add(kelsit::DataPointRecord{Time() + 500, readings.offAcMv, readings.offMv});
            if (fixes && m_second % 5 == 0)
                m_builder.Add(FixAt(Time(), m_metres));
            ++m_second;
            m_metres += speed;
        }
        return *this;
    }

    const std::uint64_t m_start;
    kelsit::DataFileBuilder m_builder;
    int m_second = 0;
    double m_metres = 0;
};

// Writes fixture as name in dir and gives its path.
inline std::string WriteSurvey(const TempDir& dir, const std::string& name, const SurveyFixture& fixture) {
    const std::string path = (dir.Path() / name).string();
    EXPECT_TRUE(fixture.WriteFile(path));
    return path;
}

// A finding as a test expects it: times in seconds after kStart.
struct ExpectedFinding {
    kelsit::survey::FindingKind kind;
    double from;
    double to;
    std::string detail;
};

// The findings are these, in this order.
inline void ExpectFindings(const std::vector<kelsit::survey::Finding>& found,
                           const std::vector<ExpectedFinding>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].detail);
        EXPECT_EQ(found[i].kind, expected[i].kind);
        EXPECT_EQ(found[i].from, SurveyFixture::kStart + static_cast<std::uint64_t>(expected[i].from * 1000));
        EXPECT_EQ(found[i].to, SurveyFixture::kStart + static_cast<std::uint64_t>(expected[i].to * 1000));
        EXPECT_EQ(found[i].detail, expected[i].detail);
    }
}
