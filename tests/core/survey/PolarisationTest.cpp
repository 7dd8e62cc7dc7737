#include "survey/Polarisation.h"
#include "SurveyFixture.h"
#include "TempDir.h"
#include "survey/SurveyCheck.h"
#include "survey/SurveyProfile.h"

#include <gtest/gtest.h>

using namespace kelsit;
using namespace kelsit::survey;

namespace {

const ProfilePoint* PointNear(const ProfileRecording& recording, double chainage) {
    for (const ProfileRun& run : recording.runs)
        for (const ProfilePoint& point : run.points)
            if (std::abs(point.chainage - chainage) < 0.5)
                return &point;
    return nullptr;
}

} // namespace

TEST(PolarisationTest, TheShiftRuleAllowsAMicrovoltAtTheBoundary) {
    EXPECT_TRUE(MeetsPolarisation(-0.100));
    EXPECT_TRUE(MeetsPolarisation(-0.1000005));
    EXPECT_TRUE(MeetsPolarisation(-0.0999995));
    EXPECT_FALSE(MeetsPolarisation(-0.099));
    EXPECT_TRUE(MeetsPolarisation(-0.350));
}

// Protected where either rule is met; without a shift, by the criterion alone.
TEST(PolarisationTest, AProtectedPlaceMeetsEitherRule) {
    const struct {
        double off;
        std::optional<double> shift;
        bool protectedHere;
    } cases[] = {
        {-0.900, std::nullopt, true},  // the criterion
        {-0.800, std::nullopt, false}, // neither, and no shift to meet
        {-0.800, -0.150, true},        // the shift
        {-0.800, -0.100, true},        // the shift at its boundary
        {-0.800, -0.050, false},       // neither
        {-0.900, 0.200, true},         // the criterion, whatever the shift
        {-0.850, -0.050, true},        // the criterion at its boundary
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << " " << c.shift.value_or(99));
        EXPECT_EQ(IsProtected(c.off, c.shift, -0.850), c.protectedHere);
    }
    EXPECT_FALSE(IsProtected(-0.800, -0.150, -0.850, -0.200)); // a stricter shift
}

TEST(PolarisationTest, TheBaselineIsInterpolatedWhereItHasAReadingWithinFiveMetres) {
    const Baseline baseline(7, {{{0, 10, 12, 40}, {-0.7f, -0.8f, -0.9f, -0.5f}},
                                {{100, 110}, {-0.6f, -0.6f}},
                                {{105, 106}, {-0.8f, -0.8f}}});
    const struct {
        double chainage;
        std::optional<double> off;
    } cases[] = {
        {-5, -0.7}, {-5.5, std::nullopt}, {0, -0.7},           {5, -0.75}, {11, -0.85},
        {12, -0.9}, {17, -0.8286},        {26, std::nullopt},  {44, -0.5}, {46, std::nullopt},
        {99, -0.6}, {105.5, -0.7},        {200, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chainage);
        const std::optional<double> off = BaselineOffAt(baseline, c.chainage);
        ASSERT_EQ(off.has_value(), c.off.has_value());
        if (off) {
            EXPECT_NEAR(*off, *c.off, 1e-4);
        }
    }
}

// Runs out of chainage order, one reaching over all the others: the runs
// found by the search tree are those a look at every run finds.
TEST(PolarisationTest, TheLookupFindsEveryRunReachingTheChainage) {
    const Baseline baseline(7, {{{500, 510}, {-0.6f, -0.6f}},
                                {{100, 103, 106}, {-0.9f, -0.9f, -0.9f}},
                                {{0, 1000}, {-0.5f, -0.5f}}, // no reading within 5 m between its ends
                                {{104}, {-0.3f}},
                                {{505}, {-0.8f}}});
    const struct {
        double chainage;
        std::optional<double> off;
    } cases[] = {
        {-5, -0.5},  {0, -0.5},           {4, -0.5},           {6, std::nullopt},
        {97, -0.9},  {104, -0.6},         {300, std::nullopt}, {505, -0.7},
        {515, -0.6}, {516, std::nullopt}, {1004, -0.5},        {1006, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chainage);
        const std::optional<double> off = BaselineOffAt(baseline, c.chainage);
        ASSERT_EQ(off.has_value(), c.off.has_value());
        if (off) {
            EXPECT_NEAR(*off, *c.off, 1e-6);
        }
    }
    EXPECT_FALSE(BaselineOffAt(Baseline(), 0));
}

// A baseline at -0.700 V from 1000 to 1100 m; the survey from 1000 to 1110 m
// at -0.790 V (90 mV shift) for 60 s, then -0.820 V (120 mV).
class BaselineSurvey : public ::testing::Test {
  protected:
    void SetUp() override {
        SurveyFixture baseline(1000), survey(1000);
        baseline.Cycles(101, -900, -700);
        survey.Cycles(60, -1200, -790).Cycles(51, -1200, -820);
        baselinePath = WriteSurvey(dir, "native.rkm", baseline);
        surveyPath = WriteSurvey(dir, "survey.rkm", survey);
        baselines = LoadBaselines({baselinePath}, {});
    }
    TempDir dir;
    std::string baselinePath, surveyPath;
    std::vector<Baseline> baselines;
};

TEST_F(BaselineSurvey, TheProfileCarriesTheShiftWhereTheBaselineReaches) {
    ASSERT_EQ(baselines.size(), 1u);
    EXPECT_EQ(baselines[0].StationSeries(), 42u);
    ProfileOptions options;
    options.baselines = &baselines;
    const ProfileResult result = BuildSurveyProfiles({surveyPath}, options);
    ASSERT_EQ(result.surveys.size(), 1u);
    EXPECT_TRUE(result.surveys[0].withBaseline);
    const ProfileRecording& recording = result.surveys[0].recordings[0];
    const struct {
        double chainage;
        std::optional<double> shift;
    } cases[] = {{1000, -0.090}, {1030, -0.090}, {1080, -0.120}, {1104, -0.120}, {1108, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chainage);
        const ProfilePoint* point = PointNear(recording, c.chainage);
        ASSERT_NE(point, nullptr);
        ASSERT_EQ(point->shift.has_value(), c.shift.has_value());
        if (c.shift) {
            EXPECT_NEAR(point->shift->mean, *c.shift, 1e-4);
        }
    }
    // Missing both rules where the shift is short, and past the baseline's reach.
    ASSERT_EQ(recording.failing.size(), 2u);
    EXPECT_NEAR(recording.failing[0].from, 1000, 0.1);
    EXPECT_NEAR(recording.failing[0].to, 1059, 0.1);
    // The first cycle more than 5 m past the baseline's last reading at 1100 m.
    EXPECT_NEAR(recording.failing[1].from, 1105.5, 0.6);
    EXPECT_NEAR(recording.failing[1].to, 1110, 0.1);
}

TEST_F(BaselineSurvey, TheCheckPassesWhereEitherRuleIsMet) {
    const CheckResult without = CheckSurvey({surveyPath}, {}, 1);
    EXPECT_FALSE(without.pass);
    EXPECT_FALSE(without.recordings[0].withBaseline);
    EXPECT_EQ(without.recordings[0].findings.size(), 1u);

    const CheckResult result = CheckSurvey({surveyPath}, {}, 1, &baselines);
    EXPECT_FALSE(result.pass); // 1000..1059 m and beyond the baseline's reach meet neither
    const RecordingCheck& check = result.recordings[0];
    EXPECT_TRUE(check.withBaseline);
    struct Expected {
        FindingKind kind;
        int from, to; // seconds after the start
        std::string detail;
        bool fails;
    };
    const std::vector<Expected> expected = {
        {FindingKind::BelowPolarisation, 0, 59, "60 cycles, shift up to -0.090 V", false},
        {FindingKind::Unprotected, 0, 59, "60 cycles, neither rule met, Off up to -0.790 V", true},
        {FindingKind::BelowCriterion, 0, 110, "111 cycles, Off up to -0.790 V", false},
        // From 105 s, 5.0 m (and a few mm) past the baseline's last reading.
        {FindingKind::Unprotected, 105, 110, "6 cycles, neither rule met, Off up to -0.820 V", true},
    };
    ASSERT_EQ(check.findings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Finding& f = check.findings[i];
        SCOPED_TRACE(f.detail);
        EXPECT_EQ(f.kind, expected[i].kind);
        EXPECT_EQ((f.from - SurveyFixture::kStart) / 1000, static_cast<std::uint64_t>(expected[i].from));
        EXPECT_EQ((f.to - SurveyFixture::kStart) / 1000, static_cast<std::uint64_t>(expected[i].to));
        EXPECT_EQ(f.detail, expected[i].detail);
        EXPECT_EQ(Fails(f.kind, check.Rule()), expected[i].fails);
    }
    EXPECT_NEAR(check.meetsMetres, 0, 0.1);
    EXPECT_NEAR(check.meetsPolarisationMetres, 46, 1.5);
    EXPECT_NEAR(check.protectedMetres, 46, 1.5);
    EXPECT_NEAR(result.surveys[0].protectedMetres, check.protectedMetres, 1e-9);

    // Where the survey meets the shift throughout, it passes though every Off misses -0.850 V.
    SurveyFixture polarised(1000);
    polarised.Cycles(101, -1200, -820);
    const CheckResult passing =
        CheckSurvey({WriteSurvey(dir, "polarised.rkm", polarised)}, {}, 1, &baselines);
    EXPECT_TRUE(passing.pass);
}
