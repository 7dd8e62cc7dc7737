#include "survey/RecordingCheck.h"
#include "SurveyFixture.h"
#include "TempDir.h"
#include "base/SplitMix64.h"
#include "survey/Chainage.h"
#include "survey/FindingFlood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace kelsit;
using namespace kelsit::survey;

namespace {

struct Expected {
    FindingKind kind;
    double from; // seconds after the start
    double to;
    std::optional<double> fromChainage; // metres, checked when given
    std::string detail;
};

RecordingCheck Check(const SurveyFixture& fixture, const CheckThresholds& thresholds = {}) {
    TempDir dir;
    const std::string path = (dir.Path() / "survey.rkm").string();
    EXPECT_TRUE(fixture.WriteFile(path));
    return CheckRecording(path, thresholds);
}

double Seconds(std::uint64_t time) {
    return static_cast<double>(time - SurveyFixture::kStart) / 1000.0;
}

GpsFix ToFix(const GpsPointRecord& record) {
    GpsFix fix;
    fix.time = record.time;
    fix.latitude = record.latitude / 1e7;
    fix.longitude = record.longitude / 1e7;
    fix.satsInSolution = record.satsInSolution;
    fix.solutionValid = record.solutionValid;
    fix.record = record;
    return fix;
}

} // namespace

// One recording with one of each thing a check finds, in time order.
TEST(RecordingCheckTest, FindsEachKindWhereItWasLaidDown) {
    SurveyFixture f;
    f.Walk(100).Fix(0, 8, 5000);                        // 100.5: invalid, far off
    f.Walk(50).Cycles(1, -1200, -1500).Fix(1, 8, 1000); // spike at 150, jump at 151.5
    f.Walk(49).Cycles(10, -1200, -600);                 // 200..209 miss -0.850 V
    f.Walk(40).Fix(1, 3);                               // 250.5: three satellites
    f.Walk(50).Cycles(15, -950, -950);                  // 300..314: On equals Off
    f.Walk(35).NullFix();                               // 350.5: 0/0
    f.Walk(50).Stand(80);                               // 400..480 in one place
    f.Walk(120).NoFixes(100);                           // last fix 595, next 700
    f.Walk(100).Pause(30).Walk(70);                     // last cycle 799, next 830

    const RecordingCheck check = Check(f);
    ASSERT_TRUE(check.Judged());
    const std::vector<Expected> expected = {
        {FindingKind::RejectedFix, 100.5, 100.5, 1100.5, "invalid"},
        {FindingKind::Spike, 150, 150, 1150, "Off -1.500 V between -0.950 V and -0.950 V"},
        {FindingKind::RejectedFix, 151.5, 151.5, 1151.5, "jump"},
        {FindingKind::BelowCriterion, 200, 209, 1200, "10 cycles, Off up to -0.600 V"},
        {FindingKind::RejectedFix, 250.5, 250.5, 1250.5, "too few satellites (3)"},
        {FindingKind::NoInterruption, 300, 314, 1300, "15 cycles with On and Off within 10 mV"},
        {FindingKind::RejectedFix, 350.5, 350.5, 1350.5, "0/0"},
        {FindingKind::StandingStill, 400, 480, 1400, "within 3 m for 80 s"},
        {FindingKind::GpsGap, 595, 700, 1515, "no accepted fix for 105 s"},
        // Between the fixes at 795 s (1715 m) and 830 s (1720 m), in time.
        {FindingKind::RecordingGap, 799, 830, 1715 + 5 * 4 / 35.0, "no cycles for 31 s"},
    };
    ASSERT_EQ(check.findings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Finding& found = check.findings[i];
        SCOPED_TRACE(std::string(KindName(expected[i].kind)));
        EXPECT_EQ(found.kind, expected[i].kind);
        EXPECT_DOUBLE_EQ(Seconds(found.from), expected[i].from);
        EXPECT_DOUBLE_EQ(Seconds(found.to), expected[i].to);
        ASSERT_TRUE(found.fromChainage);
        EXPECT_NEAR(*found.fromChainage, *expected[i].fromChainage, 0.1);
        EXPECT_EQ(found.detail, expected[i].detail);
    }
    EXPECT_NEAR(check.coveredMetres, 785, 0.1);
    EXPECT_NEAR(*check.chainageTo, 1785, 0.1);
    EXPECT_EQ(check.cycles, 870u);
    EXPECT_DOUBLE_EQ(*check.minOff, -1.5);
    EXPECT_DOUBLE_EQ(*check.maxOff, -0.6);
    // Not the ten missing cycles' 10 m, nor 3 of the 5 m between the fixes
    // around the pause, spread over its 35 s of which the last cycle holds 14 s.
    EXPECT_NEAR(check.meetsMetres, 772, 0.1);
}

TEST(RecordingCheckTest, ThresholdsComeFromTheCaller) {
    SurveyFixture f;
    f.Walk(20).Cycles(2, -1200, -600).Walk(20);
    CheckThresholds thresholds;
    EXPECT_TRUE(Check(f, thresholds).findings.empty());
    thresholds.belowRunCycles = 2;
    const RecordingCheck check = Check(f, thresholds);
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_EQ(check.findings[0].kind, FindingKind::BelowCriterion);
}

TEST(RecordingCheckTest, RunsFewerThanThreeMeetingCyclesApartAreOneFinding) {
    SurveyFixture f;
    f.Walk(10).Cycles(3, -1200, -600).Walk(2).Cycles(4, -1200, -700).Walk(3).Cycles(3, -1200, -600).Walk(10);
    const RecordingCheck check = Check(f);
    ASSERT_EQ(check.findings.size(), 2u);
    EXPECT_EQ(Seconds(check.findings[0].from), 10);
    EXPECT_EQ(Seconds(check.findings[0].to), 18);
    EXPECT_EQ(check.findings[0].detail, "9 cycles, Off up to -0.600 V");
    EXPECT_EQ(Seconds(check.findings[1].from), 22);
}

// Cycles between two fixes are judged in one batch; a live cycle there still
// ends the streak before it, and the next dead cycles start a new one.
TEST(RecordingCheckTest, ALiveCycleBetweenFixesEndsADeadStreak) {
    SurveyFixture f;
    // Fixes come after the cycles of seconds 10 and 15: 11 to 15 are one batch.
    f.Walk(11).Cycles(2, -950, -950).Walk(1).Cycles(2, -950, -950).Walk(10);
    CheckThresholds thresholds;
    thresholds.deadCycles = 2;
    const RecordingCheck check = Check(f, thresholds);
    ASSERT_EQ(check.findings.size(), 2u);
    for (const auto& [finding, from] : {std::pair{check.findings[0], 11}, std::pair{check.findings[1], 14}}) {
        EXPECT_EQ(finding.kind, FindingKind::NoInterruption);
        EXPECT_EQ(Seconds(finding.from), from);
        EXPECT_EQ(Seconds(finding.to), from + 1);
        EXPECT_EQ(finding.detail, "2 cycles with On and Off within 10 mV");
    }
}

// A fix stamped ahead of the logger's clock: the cycles recorded after it but
// timed before it add no meeting time, whether they meet or not.
TEST(RecordingCheckTest, CyclesTimedBeforeTheLastFixAddNoMeetingTime) {
    SurveyFixture f;
    f.Walk(11);
    f.Builder().Add(SurveyFixture::FixAt(f.Time() + 3500, f.Metres() + 3.5)); // 14.5 s, 14.5 m
    f.Walk(2).NullFix();      // 11 and 12 meet; the rejected fix ends their batch
    f.Cycles(3, -1200, -600); // 13 to 15 miss; a fix follows 15
    f.Walk(20);               // fixes at 20, 25, 30 and 35 s
    const RecordingCheck check = Check(f);
    EXPECT_NEAR(check.coveredMetres, 35, 0.01);
    // 0 to 14.5 s meet, 14.5 to 16 s do not (the cycle at 15 s holds to 16 s),
    // 16 to 35 s meet: 35 m less 1.5 m.
    EXPECT_NEAR(check.meetsMetres, 33.5, 0.01);
}

// The last seconds of the 64-bit clock are seconds like any other: a survey
// whose last Off reading is at 2^64 - 1 ms is judged as the same survey at an
// ordinary time, with its one recording gap and no more; one second's steps
// there are no gaps.
TEST(RecordingCheckTest, TheSameSurveyAtTheEndOfTheClock) {
    const auto survey = [](SurveyFixture& f) {
        f.Walk(60).Cycles(5, -1200, -600).Walk(20).Pause(30).Walk(40); // the last Off 154.5 s in
    };
    constexpr std::uint64_t kEndStart = UINT64_MAX - 154500;
    SurveyFixture usualFixture, atEndFixture(1000, 42, kEndStart);
    survey(usualFixture);
    survey(atEndFixture);
    const RecordingCheck usual = Check(usualFixture);
    const RecordingCheck atEnd = Check(atEndFixture);
    ASSERT_EQ(usual.findings.size(), 2u);
    EXPECT_EQ(usual.findings[1].detail, "no cycles for 31 s");
    EXPECT_EQ(atEnd.cycles, usual.cycles);
    EXPECT_DOUBLE_EQ(atEnd.coveredMetres, usual.coveredMetres);
    EXPECT_DOUBLE_EQ(atEnd.meetsMetres, usual.meetsMetres);
    EXPECT_EQ(*atEnd.lastTime - kEndStart, *usual.lastTime - SurveyFixture::kStart);
    ASSERT_EQ(atEnd.findings.size(), usual.findings.size());
    for (std::size_t i = 0; i < usual.findings.size(); ++i) {
        const Finding &a = atEnd.findings[i], &u = usual.findings[i];
        SCOPED_TRACE(u.detail);
        EXPECT_EQ(a.kind, u.kind);
        EXPECT_EQ(a.from - kEndStart, u.from - SurveyFixture::kStart);
        EXPECT_EQ(a.to - kEndStart, u.to - SurveyFixture::kStart);
        EXPECT_EQ(a.fromChainage, u.fromChainage);
        EXPECT_EQ(a.toChainage, u.toChainage);
        EXPECT_EQ(a.detail, u.detail);
    }

    SurveyFixture walk(1000, 42, UINT64_MAX - 59500);
    walk.Walk(60);
    const RecordingCheck check = Check(walk);
    EXPECT_EQ(check.cycles, 60u);
    EXPECT_TRUE(check.findings.empty()) << check.findings.front().detail;
    EXPECT_NEAR(check.meetsMetres, check.coveredMetres, 1e-9);
}

TEST(RecordingCheckTest, ADamagedFileCountsWhatCameBefore) {
    SurveyFixture f;
    f.Walk(30);
    f.Builder().AddBytes({2, 1, 2, 3});
    const RecordingCheck check = Check(f);
    ASSERT_TRUE(check.Judged());
    EXPECT_EQ(check.cycles, 30u);
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_EQ(check.findings[0].kind, FindingKind::Damaged);
    EXPECT_EQ(
        check.findings[0].detail,
        "damaged at byte " + std::to_string(f.Builder().Size() - 4) +
            ": data point cut short; what was read before counts; chainage of the nearest accepted fix");
}

// A receiver that loses every fix: the first hundred rejected fixes are
// findings of their own, the other fifty one finding with their count, the
// first and the last.
TEST(RecordingCheckTest, AFloodOfOneKindIsItsFirstHundredAndOneFindingForTheRest) {
    SurveyFixture f;
    for (int i = 0; i < 150; ++i)
        f.Walk(1).Fix(0, 8); // invalid, at 1.5 s, 2.5 s, ... 150.5 s
    f.Walk(10);              // accepted fixes at 150 and 155 s place the last
    const RecordingCheck check = Check(f);
    ASSERT_EQ(check.findings.size(), 101u);
    for (std::size_t i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(check.findings[i].kind, FindingKind::RejectedFix);
        EXPECT_DOUBLE_EQ(Seconds(check.findings[i].from), 1.5 + static_cast<double>(i));
        EXPECT_EQ(check.findings[i].detail, "invalid");
        EXPECT_EQ(check.findings[i].grouped, 0u);
    }
    const Finding& rest = check.findings[100];
    EXPECT_EQ(rest.kind, FindingKind::RejectedFix);
    EXPECT_DOUBLE_EQ(Seconds(rest.from), 101.5);
    EXPECT_DOUBLE_EQ(Seconds(rest.to), 150.5);
    ASSERT_TRUE(rest.fromChainage && rest.toChainage);
    EXPECT_NEAR(*rest.fromChainage, 1101.5, 0.05);
    EXPECT_NEAR(*rest.toChainage, 1150.5, 0.05);
    EXPECT_EQ(rest.detail, "and 50 more rejected fixes, first at 2014-04-19T14:57:48.500Z (1101.5 m), "
                           "last at 2014-04-19T14:58:37.500Z (1150.5 m)");
    EXPECT_EQ(rest.grouped, 50u);
    EXPECT_EQ(rest.Count(), 50u);
}

TEST(FindingFloodTest, CountsHaveACommaBetweenThousands) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {2999900, "2,999,900"},
        {18446744073709551615u, "18,446,744,073,709,551,615"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GroupedDigits(value), text);
}

// The earliest and the latest moment of a cycle or a fix, wherever the clock
// stepped back: a cycle between two others is an extreme only then.
TEST(RecordingCheckTest, FirstAndLastTimesCountEveryCycleAndFixWhereverTheClockSteppedBack) {
    struct Case {
        const char* name;
        std::string records; // in file order: 'c' a cycle, 'f' a fix, at the seconds that follow
        std::vector<int> seconds;
        int first;
        int last;
    };
    const Case cases[] = {
        {"rising", "ccc", {10, 20, 30}, 10, 30},
        {"back below the first", "cccc", {10, 20, 5, 8}, 5, 20},
        {"latest in the middle", "cccc", {10, 40, 20, 30}, 10, 40},
        {"back after a recording gap", "ccc", {10, 100, 50}, 10, 100},
        {"fixes outside the cycles", "fccf", {2, 10, 20, 50}, 2, 50},
        {"one cycle", "c", {7}, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyFixture f;
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            const std::uint64_t time =
                SurveyFixture::kStart + static_cast<std::uint64_t>(c.seconds[i]) * 1000;
            if (c.records[i] == 'f') {
                f.Builder().Add(SurveyFixture::FixAt(time, 0));
                continue;
            }
            f.Builder().Add(DataPointRecord{time, 5, -1200});
            f.Builder().Add(DataPointRecord{time + 500, 3, -950});
        }
        const RecordingCheck check = Check(f);
        ASSERT_TRUE(check.firstTime && check.lastTime);
        EXPECT_EQ(Seconds(*check.firstTime), c.first);
        EXPECT_EQ(Seconds(*check.lastTime), c.last);
    }
}

// A far-off fix that the receiver marks invalid (or that any other rule
// rejects) moves neither the chainage nor the covered length.
TEST(ChainageTest, IgnoresAFarOffRejectedFix) {
    struct Case {
        const char* name;
        GpsPointRecord fix;
    };
    const std::uint64_t at = SurveyFixture::kStart + 10500;
    const Case cases[] = {
        {"invalid", SurveyFixture::FixAt(at, 20000, 0, 8)},
        {"too few satellites", SurveyFixture::FixAt(at, 20000, 1, 3)},
        {"jump", SurveyFixture::FixAt(at, 20000, 1, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GpsFix> fixes;
        for (int second = 0; second <= 20; second += 5) {
            if (second == 15)
                fixes.push_back(ToFix(c.fix));
            fixes.push_back(ToFix(SurveyFixture::FixAt(SurveyFixture::kStart + second * 1000, second)));
        }
        ChainageTrack track(PlanFixes(1000, fixes, {}));
        for (const GpsFix& fix : fixes) {
            const std::optional<FixRejection> rejection = track.Feed(fix);
            if (fix.time == c.fix.time) {
                ASSERT_TRUE(rejection);
                EXPECT_EQ(RejectionName(*rejection), c.name);
            } else {
                EXPECT_FALSE(rejection);
            }
        }
        EXPECT_NEAR(track.Walked(), 20, 0.05);
        EXPECT_NEAR(Interpolate(*track.Previous(), *track.Last(), SurveyFixture::kStart + 17500), 1017.5,
                    0.05);
    }
}

// A receiver's first valid fix can still be far off. The good fixes after it
// agree with each other, so after a few of them the track starts again from
// them instead of rejecting the rest of the recording as jumps.
TEST(ChainageTest, StartsAgainWhenTheFirstFixWasFarOff) {
    std::vector<GpsFix> fixes{ToFix(SurveyFixture::FixAt(SurveyFixture::kStart, 5000))};
    for (int second = 5; second <= 60; second += 5)
        fixes.push_back(ToFix(SurveyFixture::FixAt(SurveyFixture::kStart + second * 1000, second)));
    ChainageTrack track(PlanFixes(1000, fixes, {}));
    EXPECT_FALSE(track.Feed(fixes[0]));
    std::vector<bool> accepted;
    for (std::size_t i = 1; i < fixes.size(); ++i)
        accepted.push_back(!track.Feed(fixes[i]));
    const std::vector<bool> expected{false, false, true, true, true, true,
                                     true,  true,  true, true, true, true};
    EXPECT_EQ(accepted, expected);
    // Walked from the fix at 15 s to the one at 60 s; the jump back is not walked.
    EXPECT_NEAR(track.Walked(), 45, 0.05);
}

// Haversine distances on the mean radius, from points given as degrees or
// with their latitude's cosine worked out: the same either way.
TEST(ChainageTest, GreatCircleDistances) {
    struct Case {
        double latitude1, longitude1, latitude2, longitude2;
        double metres;
    };
    const Case cases[] = {
        {52.3456789, -1.456789, 52.3456789, -1.456789, 0},
        {0, 0, 1, 0, 111195.08023353291},
        {52.3456789, -1.456789, 52.3457306, -1.4567057, 8.0663879826256935},
        {-33.5, 151.2, 51.5, -0.1, 16960997.944626816},
        {0, 0, 0, 180, 20015114.442035925},
        {89.9, 0, 89.9, 180, 22239.01604670598},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        const double metres = GreatCircleMetres(c.latitude1, c.longitude1, c.latitude2, c.longitude2);
        EXPECT_DOUBLE_EQ(metres, c.metres);
        EXPECT_EQ(GreatCircleMetres(GeoPoint::Of(c.latitude1, c.longitude1),
                                    GeoPoint::Of(c.latitude2, c.longitude2)),
                  metres);
    }
}

// Whether two points are within a distance, told without sines where the
// distance is clearly above or below it: always the haversine's answer, also
// at the distance itself and one step of a double either side of it.
TEST(ChainageTest, WithinMetresGivesTheHaversinesAnswer) {
    SplitMix64 random(7);
    const auto uniform = [&](double low, double high) {
        return low + (high - low) * static_cast<double>(random.Next() >> 11) / 9007199254740992.0;
    };
    for (const double limit : {0.0, 0.5, 3.0, 10.0, 1000.0, 50000.0}) {
        SCOPED_TRACE(limit);
        for (int i = 0; i < 20000; ++i) {
            const GeoPoint a = GeoPoint::Of(uniform(-89.9, 89.9), uniform(-180, 180));
            const double reach = (i % 4 == 0 ? 1e-3 : 3 * limit + 1) / 111195.0; // degrees
            const GeoPoint b = GeoPoint::Of(std::clamp(a.latitude + uniform(-reach, reach), -90.0, 90.0),
                                            a.longitude + uniform(-reach, reach) * (i % 3 + 1));
            const double metres = GreatCircleMetres(a, b);
            ASSERT_EQ(WithinMetres(a, b, limit), metres <= limit) << i;
            for (const double at : {metres, std::nextafter(metres, 0.0), std::nextafter(metres, 1e9)})
                ASSERT_EQ(WithinMetres(a, b, at), metres <= at) << i;
        }
    }
}

// A straight walk without scatter measures the great-circle distance walked,
// anywhere on the earth: both hemispheres, near a pole, over the date line.
TEST(ChainageTest, WalkedLengthIsTheGreatCircleDistanceOfAStraightWalk) {
    struct Case {
        const char* name;
        std::int32_t latitude; // degrees times 10^7
        std::int32_t longitude;
        std::int32_t northStep; // per second
        std::int32_t eastStep;
    };
    const Case cases[] = {
        {"north-east", 523456789, -14567890, 517, 833},
        {"south, southern hemisphere", -335000000, 1512000000, -901, 37},
        {"west near the pole", 895000000, 100000000, 3, -9000},
        {"east over the date line", 12000000, 1799990000, 11, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GpsFix> fixes;
        double sum = 0;
        std::optional<GpsFix> before;
        for (int second = 0; second < 200; ++second) {
            GpsPointRecord record{SurveyFixture::kStart + second * 1000,
                                  c.latitude + second * c.northStep,
                                  c.longitude + second * c.eastStep,
                                  100,
                                  9,
                                  8,
                                  1};
            if (record.longitude > 1800000000)
                record.longitude -= 3600000000;
            const GpsFix fix = ToFix(record);
            fixes.push_back(fix);
            if (before)
                sum += GreatCircleMetres(before->latitude, before->longitude, fix.latitude, fix.longitude);
            before = fix;
        }
        CheckThresholds fast; // some of these walks are brisk rides
        fast.travelMetresPerSecond = 100;
        ChainageTrack track(PlanFixes(0, fixes, fast));
        for (const GpsFix& fix : fixes)
            ASSERT_FALSE(track.Feed(fix));
        EXPECT_NEAR(track.Walked(), sum, sum * 1e-3);
        EXPECT_GT(sum, 100);
    }
}

// Fixes that jump about among themselves never become the track.
TEST(ChainageTest, ScatteredFarOffFixesDoNotMoveTheTrack) {
    std::vector<GpsFix> fixes{ToFix(SurveyFixture::FixAt(SurveyFixture::kStart, 0))};
    for (int i = 1; i <= 6; ++i)
        fixes.push_back(ToFix(SurveyFixture::FixAt(SurveyFixture::kStart + i * 1000, i % 2 ? 3000 : -3000)));
    fixes.push_back(ToFix(SurveyFixture::FixAt(SurveyFixture::kStart + 7000, 7)));
    ChainageTrack track(PlanFixes(1000, fixes, {}));
    EXPECT_FALSE(track.Feed(fixes.front()));
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(track.Feed(fixes[static_cast<std::size_t>(i)]));
    EXPECT_FALSE(track.Feed(fixes.back()));
    EXPECT_NEAR(track.Walked(), 7, 0.05);
}
