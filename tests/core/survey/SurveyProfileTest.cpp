#include "survey/SurveyProfile.h"
#include "SurveyFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace kelsit;
using namespace kelsit::survey;

namespace {

std::uint64_t Cycles(const ProfileRecording& recording) {
    std::uint64_t cycles = 0;
    for (const ProfileRun& run : recording.runs)
        for (const ProfilePoint& point : run.points)
            cycles += point.cycles;
    return cycles;
}

} // namespace

// Two recordings of one series given out of order, 20 m apart, the second
// stopped for half a minute; a third of another series is its own survey.
TEST(SurveyProfileTest, RecordingsInChainageOrderWithTheUncoveredStretchBetween) {
    TempDir dir;
    SurveyFixture first(1000), second(1120), other(5000, 7);
    first.Walk(50).Cycles(10, -1200, -800).Walk(41); // 1000 to 1100 m, 1050..1059 missing -0.850 V
    second.Walk(21).Pause(30).Walk(30);              // 1120 to 1170 m, a recording gap at 1140 m
    other.Walk(11);
    ProfileOptions options;
    options.threads = 2;
    const ProfileResult result =
        BuildSurveyProfiles({WriteSurvey(dir, "b.rkm", second), WriteSurvey(dir, "o.rkm", other),
                             WriteSurvey(dir, "a.rkm", first)},
                            options);
    EXPECT_TRUE(result.unreadable.empty());
    ASSERT_EQ(result.surveys.size(), 2u);
    EXPECT_EQ(result.surveys[0].stationSeries, 7u);
    const SurveyProfile& survey = result.surveys[1];
    EXPECT_EQ(survey.stationSeries, 42u);
    EXPECT_FALSE(survey.withBaseline);
    ASSERT_EQ(survey.recordings.size(), 2u);
    const ProfileRecording& a = survey.recordings[0];
    const ProfileRecording& b = survey.recordings[1];
    EXPECT_EQ(a.fileName, "a.rkm");
    EXPECT_EQ(b.fileName, "b.rkm");
    EXPECT_NEAR(*a.chainageFrom, 1000, 0.1);
    EXPECT_NEAR(*a.chainageTo, 1100, 0.1);
    EXPECT_NEAR(*b.chainageFrom, 1120, 0.1);
    EXPECT_NEAR(*b.chainageTo, 1170, 0.1);
    EXPECT_NEAR(*survey.chainageFrom, 1000, 0.1);
    EXPECT_NEAR(*survey.chainageTo, 1170, 0.1);
    ASSERT_EQ(survey.gaps.size(), 1u);
    EXPECT_NEAR(survey.gaps[0].from, 1100, 0.1);
    EXPECT_NEAR(survey.gaps[0].to, 1120, 0.1);
    EXPECT_TRUE(survey.overlaps.empty());

    // Every cycle is in a point, a point a metre (a cycle on a bin's edge may
    // share it); a run breaks at the recording gap.
    ASSERT_EQ(a.runs.size(), 1u);
    EXPECT_EQ(a.cycles, 101u);
    EXPECT_EQ(Cycles(a), 101u);
    for (const ProfilePoint& point : a.runs[0].points)
        EXPECT_LE(point.cycles, 2u);
    EXPECT_FLOAT_EQ(a.runs[0].points.front().on.mean, -1.2f);
    EXPECT_FLOAT_EQ(a.runs[0].points.front().off.max, -0.95f);
    EXPECT_NEAR(a.runs[0].points.front().irDrop.mean, -0.25, 1e-6);
    EXPECT_FALSE(a.runs[0].points.front().shift);
    ASSERT_EQ(b.runs.size(), 2u);
    EXPECT_NEAR(b.runs[0].points.back().chainage, 1140, 0.1);
    EXPECT_EQ(Cycles(b), 51u);

    // The map's track: the accepted fixes, every 5 m.
    ASSERT_EQ(a.track.size(), 21u);
    EXPECT_NEAR(a.track.back().chainage, 1100, 0.1);
    EXPECT_NEAR(a.track.back().latitude, 52.0 + 100 / SurveyFixture::kMetresPerDegree, 1e-6);

    ASSERT_EQ(a.failing.size(), 1u);
    EXPECT_NEAR(a.failing[0].from, 1050, 0.1);
    EXPECT_NEAR(a.failing[0].to, 1059, 0.1);
    EXPECT_TRUE(b.failing.empty());
}

TEST(SurveyProfileTest, ALargeRecordingIsFoldedIntoWiderBinsWithItsExtremes) {
    TempDir dir;
    SurveyFixture walk(1000);
    walk.Walk(30).Cycles(1, -1200, -1500).Walk(70); // 100 m with one cycle far below
    ProfileOptions options;
    options.maxPointsPerRecording = 10;
    const ProfileRecording recording = ProfileOneRecording(WriteSurvey(dir, "a.rkm", walk), options);
    EXPECT_EQ(recording.binMetres, 16);
    ASSERT_EQ(recording.runs.size(), 1u);
    EXPECT_LE(recording.runs[0].points.size(), 10u);
    EXPECT_EQ(Cycles(recording), 101u);
    EXPECT_LE(recording.track.size(), 11u); // and the last fix
    EXPECT_NEAR(recording.track.back().chainage, 1100, 0.1);
    float lowest = 0;
    for (const ProfilePoint& point : recording.runs[0].points) {
        lowest = std::min(lowest, point.off.min);
        EXPECT_GE(point.off.mean, -1.5f);
    }
    EXPECT_FLOAT_EQ(lowest, -1.5f);
}

// Cycles a second apart up to the end of the 64-bit clock make one run: no
// recording gap breaks it there.
TEST(SurveyProfileTest, OneRunUpToTheEndOfTheClock) {
    TempDir dir;
    SurveyFixture f(1000, 42, UINT64_MAX - 59500); // the last Off at 2^64 - 1 ms
    f.Walk(60);
    const ProfileRecording recording = ProfileOneRecording(WriteSurvey(dir, "end.rkm", f), ProfileOptions{});
    EXPECT_EQ(recording.cycles, 60u);
    ASSERT_EQ(recording.runs.size(), 1u);
    EXPECT_EQ(Cycles(recording), 56u); // up to the last fix, at 55 s: the later ones have no chainage
}

TEST(SurveyProfileTest, AFileThatCannotBeReadIsSetAside) {
    TempDir dir;
    const ProfileResult result = BuildSurveyProfiles({(dir.Path() / "missing.rkm").string()}, {});
    EXPECT_TRUE(result.surveys.empty());
    ASSERT_EQ(result.unreadable.size(), 1u);
    EXPECT_EQ(result.unreadable[0].read.outcome, ReadOutcome::CannotOpen);
}
