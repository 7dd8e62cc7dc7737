// The check's rules for a cycle's readings besides the criterion: cycles
// without contact (not judged), AC hazards and overprotection, each laid
// down between ordinary walking (On -1.200 V, Off -0.950 V, AC 5 and 3 mV).

#include "SurveyFixture.h"
#include "TempDir.h"
#include "survey/Polarisation.h"
#include "survey/RecordingCheck.h"
#include "survey/SurveyCheck.h"
#include "survey/SurveyProfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kelsit;
using namespace kelsit::survey;

namespace {

using R = SurveyFixture::Readings;
using K = FindingKind;

struct Case {
    const char* name;
    std::function<void(SurveyFixture&)> lay;
    std::vector<ExpectedFinding> expected;
};

void CheckCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SurveyFixture f;
        c.lay(f);
        const RecordingCheck check = CheckRecording(WriteSurvey(dir, "survey.rkm", f), {});
        ASSERT_TRUE(check.Judged());
        ExpectFindings(check.findings, c.expected);
    }
}

} // namespace

// On and Off alike and from -0.300 V to +0.100 V: no pipe under protection
// reads so. Such cycles are not judged and break the runs around them.
TEST(ReadingRulesTest, CyclesWithoutContact) {
    CheckCases({
        {"within the band, ends included",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(5, R{-300, -300}).Walk(20).Cycles(4, R{100, 95}).Walk(20);
         },
         {{K::NoContact, 20, 24, "5 cycles, On and Off within 10 mV near -0.300 V"},
          {K::NoContact, 45, 48, "4 cycles, On and Off within 10 mV near 0.095 V"}}},
        {"just outside the band: judged, no interruption and below the criterion",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(12, R{-301, -301}).Walk(20);
         },
         {{K::NoInterruption, 20, 31, "12 cycles with On and Off within 10 mV"},
          {K::BelowCriterion, 20, 31, "12 cycles, Off up to -0.301 V"}}},
        {"in the band but interrupted: judged",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(5, R{-250, -150}).Walk(20);
         },
         {{K::BelowCriterion, 20, 24, "5 cycles, Off up to -0.150 V"}}},
        {"fewer cycles than a run: no finding, and still not judged",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(2, R{-150, -150}).Walk(20);
         },
         {}},
        {"between two runs below the criterion: it ends the first, the second starts anew",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(5, -1200, -600).Cycles(5, R{-150, -148}).Cycles(5, -1200, -700).Walk(20);
         },
         {{K::BelowCriterion, 20, 24, "5 cycles, Off up to -0.600 V"},
          {K::NoContact, 25, 29, "5 cycles, On and Off within 10 mV near -0.148 V"},
          {K::BelowCriterion, 30, 34, "5 cycles, Off up to -0.700 V"}}},
        {"after cycles without interruption: it ends their streak",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(10, R{-950, -950}).Cycles(4, R{0, 0}).Walk(20);
         },
         {{K::NoInterruption, 20, 29, "10 cycles with On and Off within 10 mV"},
          {K::NoContact, 30, 33, "4 cycles, On and Off within 10 mV near 0.000 V"}}},
    });
}

// Lunch with the reference cell lifted, between two stretches of good
// walking: one no-contact finding, nothing below the criterion and nothing
// without interruption, and the survey passes.
TEST(ReadingRulesTest, ALunchBreakWithTheCellLiftedPasses) {
    TempDir dir;
    SurveyFixture f;
    f.Walk(300).Cycles(1800, R{-151, -149}, 0).Walk(300);
    const CheckResult result = CheckSurvey({WriteSurvey(dir, "survey.rkm", f)}, {}, 1);
    ASSERT_EQ(result.recordings.size(), 1u);
    const RecordingCheck& check = result.recordings[0];
    ExpectFindings(check.findings,
                   {{K::NoContact, 300, 2099, "1800 cycles, On and Off within 10 mV near -0.149 V"},
                    {K::StandingStill, 300, 2100, "within 3 m for 1800 s"}});
    EXPECT_TRUE(result.pass);
    EXPECT_NEAR(check.coveredMetres, 595, 0.01);
    EXPECT_NEAR(check.meetsMetres, 595, 0.01);
}

// Walking without contact: the length walked counts as not meeting the criterion.
TEST(ReadingRulesTest, LengthWalkedWithoutContactDoesNotMeet) {
    TempDir dir;
    SurveyFixture f;
    f.Walk(100).Cycles(50, R{-150, -150}).Walk(100);
    const RecordingCheck check = CheckRecording(WriteSurvey(dir, "survey.rkm", f), {});
    EXPECT_NEAR(check.coveredMetres, 245, 0.01);
    EXPECT_NEAR(check.meetsMetres, 195, 0.01);
}

// On or Off AC at 15 V or more: consecutive cycles are one finding.
TEST(ReadingRulesTest, AcHazards) {
    CheckCases({
        {"on, then off, then both",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(2, R{-1200, -950, 18000, 3}).Cycles(2, R{-1200, -950, 5, 15500});
             f.Cycles(1, R{-1200, -950, 16000, 17000}).Walk(20);
         },
         {{K::AcHazard, 20, 24, "AC up to 18.0 V"}}},
        {"15 V is a hazard, 14.999 V none",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(1, R{-1200, -950, 14999, 14999}).Walk(20).Cycles(1, R{-1200, -950, 3, 15000});
             f.Walk(20);
         },
         {{K::AcHazard, 41, 41, "AC up to 15.0 V"}}},
        {"two hazards a cycle apart are two",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(1, R{-1200, -950, 20000, 3}).Walk(1).Cycles(3, R{-1200, -950, 30000, 3});
             f.Walk(20);
         },
         {{K::AcHazard, 20, 20, "AC up to 20.0 V"}, {K::AcHazard, 22, 24, "AC up to 30.0 V"}}},
        {"amid a long stretch without fixes",
         [](SurveyFixture& f) {
             f.Walk(20).NoFixes(32).Cycles(2, R{-1200, -950, 20000, 3}).NoFixes(30).Walk(20);
         },
         {{K::GpsGap, 15, 85, "no accepted fix for 70 s"}, {K::AcHazard, 52, 53, "AC up to 20.0 V"}}},
        {"while below the criterion, with no contact, and at the end",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(3, R{-1200, -600, 16000, 3}).Cycles(3, R{-150, -150, 16000, 3}).Walk(20);
             f.Cycles(2, R{-1200, -950, 5, 25000});
         },
         {{K::BelowCriterion, 20, 22, "3 cycles, Off up to -0.600 V"},
          {K::AcHazard, 20, 25, "AC up to 16.0 V"},
          {K::NoContact, 23, 25, "3 cycles, On and Off within 10 mV near -0.150 V"},
          {K::AcHazard, 46, 47, "AC up to 25.0 V; chainage of the nearest accepted fix"}}},
    });
}

// Off below -1.200 V for three cycles or more, runs fewer than three
// meeting cycles apart one, as for the criterion.
TEST(ReadingRulesTest, Overprotection) {
    CheckCases({
        {"two runs two cycles apart are one",
         [](SurveyFixture& f) {
             f.Walk(20).Cycles(3, -1500, -1300).Walk(2).Cycles(4, -1500, -1360).Walk(20);
         },
         {{K::Overprotection, 20, 28, "9 cycles, Off down to -1.360 V"}}},
        {"-1.200 V is not below -1.200 V",
         [](SurveyFixture& f) { f.Walk(20).Cycles(5, -1500, -1200).Walk(20); },
         {}},
        {"two cycles are no run", [](SurveyFixture& f) { f.Walk(20).Cycles(2, -1500, -1300).Walk(20); }, {}},
        {"three meeting cycles apart are two, the last at the end",
         [](SurveyFixture& f) { f.Walk(20).Cycles(3, -1500, -1201).Walk(3).Cycles(3, -1500, -1400); },
         {{K::Overprotection, 20, 22, "3 cycles, Off down to -1.201 V"},
          {K::Overprotection, 26, 28,
           "3 cycles, Off down to -1.400 V; chainage of the nearest accepted fix"}}},
    });
}

// Against a baseline (-0.700 V), cycles without contact end the runs missing
// the shift and missing both rules too, as they end those missing the criterion.
TEST(ReadingRulesTest, CyclesWithoutContactEndTheRunsAgainstABaseline) {
    TempDir dir;
    SurveyFixture baseline(1000), f(1000);
    baseline.Cycles(101, -900, -700);                                           // 1000 to 1100 m
    f.Cycles(20, -1200, -790).Cycles(5, R{-150, -150}).Cycles(20, -1200, -790); // a 90 mV shift
    const std::vector<Baseline> baselines = LoadBaselines({WriteSurvey(dir, "native.rkm", baseline)}, {});
    const RecordingCheck check = CheckRecording(WriteSurvey(dir, "survey.rkm", f), {}, {}, &baselines);
    ASSERT_TRUE(check.withBaseline);
    ExpectFindings(
        check.findings,
        {{K::BelowCriterion, 0, 19, "20 cycles, Off up to -0.790 V"},
         {K::BelowPolarisation, 0, 19, "20 cycles, shift up to -0.090 V"},
         {K::Unprotected, 0, 19, "20 cycles, neither rule met, Off up to -0.790 V"},
         {K::NoContact, 20, 24, "5 cycles, On and Off within 10 mV near -0.150 V"},
         // The cycles after the last fix (40 s) have no chainage, and no shift.
         {K::BelowPolarisation, 25, 40, "16 cycles, shift up to -0.090 V"},
         {K::BelowCriterion, 25, 44, "20 cycles, Off up to -0.790 V; chainage of the nearest accepted fix"},
         {K::Unprotected, 25, 44,
          "20 cycles, neither rule met, Off up to -0.790 V; chainage of the nearest accepted fix"}});
    EXPECT_NEAR(check.protectedMetres, 0, 0.01);
}

// A drive (10 m/s for 30 s) is not judged, its AC neither; a hazard after it
// is found at its own cycles.
TEST(ReadingRulesTest, ADrivesAcIsNotJudged) {
    TempDir dir;
    SurveyFixture f;
    f.Walk(60)
        .Cycles(30, R{-1200, -950, 20000, 3}, 10.0)
        .Walk(60)
        .Cycles(2, R{-1200, -950, 16000, 3})
        .Walk(20);
    const RecordingCheck check = CheckRecording(WriteSurvey(dir, "survey.rkm", f), {});
    std::vector<Finding> hazards;
    bool travelling = false;
    for (const Finding& finding : check.findings) {
        if (finding.kind == K::AcHazard)
            hazards.push_back(finding);
        travelling = travelling || finding.kind == K::Travelling;
    }
    EXPECT_TRUE(travelling);
    ExpectFindings(hazards, {{K::AcHazard, 150, 151, "AC up to 16.0 V"}});
}
