/*
 * Checks CheckSurvey end to end on recordings that SurveyFixture lays down and WriteSurvey puts in
 * a temporary folder. The paths go in together. What comes back is findings per survey, which is a
 * station series with its recordings joined along the chainage, and findings per recording. Two
 * tests look at how recordings of one series meet, in place and in time, and the last at which
 * results make the check fail.
 */
#include "survey/SurveyCheck.h"
#include "SurveyFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace kelsit;
using namespace kelsit::survey;

TEST(SurveyCheckTest, RecordingsOfASeriesInChainageOrderWithGapsAndOverlaps) {
    TempDir dir;
    SurveyFixture first(1000), second(1110), third(1190), other(5000, 7);
    first.Walk(101);  // 1000 to 1100 m
    second.Walk(101); // 1110 to 1210: 10 m not covered
    third.Walk(51);   // 1190 to 1240: 20 m covered twice
    other.Walk(11);
    // The order is mixed on purpose: recordings in the result are indices into this list, so
    // chainage order a, b, c reads 1, 3, 0 below.
    const std::vector<std::string> paths = {
        WriteSurvey(dir, "c.rkm", third), WriteSurvey(dir, "a.rkm", first), WriteSurvey(dir, "o.rkm", other),
        WriteSurvey(dir, "b.rkm", second)};
    const CheckResult result = CheckSurvey(paths, {}, 2);
    EXPECT_FALSE(result.unreadable);
    EXPECT_FALSE(result.pass); // the coverage gap fails it
    ASSERT_EQ(result.surveys.size(), 2u);
    // Series 7 comes before series 42 although its file is third in the list, so the survey under
    // test is at index 1.
    const SurveyCheck& survey = result.surveys[1];
    EXPECT_EQ(survey.stationSeries, 42u);
    EXPECT_EQ(survey.recordings, (std::vector<std::size_t>{1, 3, 0}));
    // FixAt rounds latitude to 1e-7 degree, about 11 mm on the ground, so chainages are compared
    // within 0.1 m and not exactly.
    EXPECT_NEAR(*survey.chainageFrom, 1000, 0.1);
    EXPECT_NEAR(*survey.chainageTo, 1240, 0.1);
    // 1000 to 1100 gives 100 m and 1110 to 1240 gives 130 m; the 20 m walked twice count once.
    EXPECT_NEAR(survey.coveredMetres, 230, 0.1);
    EXPECT_NEAR(survey.meetsMetres, 230, 0.1);
    ASSERT_EQ(survey.findings.size(), 2u);
    EXPECT_EQ(survey.findings[0].kind, FindingKind::CoverageGap);
    EXPECT_NEAR(*survey.findings[0].fromChainage, 1100, 0.1);
    EXPECT_NEAR(*survey.findings[0].toChainage, 1110, 0.1);
    EXPECT_EQ(survey.findings[0].detail, "10.0 m not covered");
    EXPECT_EQ(survey.findings[1].kind, FindingKind::Overlap);
    EXPECT_EQ(survey.findings[1].detail, "20.0 m covered twice");
    EXPECT_TRUE(result.surveys[0].findings.empty());
}

// An overlap runs from the earlier of the two recordings' meeting ends to the
// later, whichever of them was walked first.
TEST(SurveyCheckTest, AnOverlapRunsForwardInTime) {
    const struct {
        const char* name;
        std::uint64_t firstStart;  // seconds after kStart: the recording from 1000 m
        std::uint64_t secondStart; // ... and the one from 1090 m
        double from;               // the overlap's times, seconds after kStart
        double to;
    } cases[] = {
        {"walked in chainage order", 0, 200, 100, 200},
        {"walked against it", 300, 0, 0, 400},
    };
    // At 1 m/s the first recording reaches 1100 m 100 s after its start, and the second begins at
    // 1090 m. Starts of 0 and 200 therefore meet at 100 and 200; starts of 300 and 0 meet at 400
    // and 0, which must come out as 0 to 400.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SurveyFixture first(1000, 42, SurveyFixture::kStart + c.firstStart * 1000);
        SurveyFixture second(1090, 42, SurveyFixture::kStart + c.secondStart * 1000);
        first.Walk(101); // 1000 to 1100 m
        second.Walk(51); // 1090 to 1140 m
        const CheckResult result =
            CheckSurvey({WriteSurvey(dir, "a.rkm", first), WriteSurvey(dir, "b.rkm", second)}, {}, 1);
        ASSERT_EQ(result.surveys.size(), 1u);
        ASSERT_EQ(result.surveys[0].findings.size(), 1u);
        const Finding& overlap = result.surveys[0].findings[0];
        EXPECT_EQ(overlap.kind, FindingKind::Overlap);
        EXPECT_EQ(overlap.from, SurveyFixture::kStart + static_cast<std::uint64_t>(c.from * 1000));
        EXPECT_EQ(overlap.to, SurveyFixture::kStart + static_cast<std::uint64_t>(c.to * 1000));
        EXPECT_NEAR(*overlap.fromChainage, 1090, 0.1);
        EXPECT_NEAR(*overlap.toChainage, 1100, 0.1);
        EXPECT_EQ(overlap.detail, "10.0 m covered twice");
    }
}

TEST(SurveyCheckTest, WarningsAloneStillPassAndAnUnreadableFileIsSaid) {
    TempDir dir;
    SurveyFixture walk;
    walk.Walk(20).NullFix().Walk(20);
    // Only the path is made, so there is no file to open; this sets unreadable and leaves pass to
    // the findings of the other recording.
    const std::string missing = (dir.Path() / "missing.rkm").string();
    const CheckResult result = CheckSurvey({WriteSurvey(dir, "a.rkm", walk), missing}, {}, 1);
    EXPECT_TRUE(result.pass);
    EXPECT_TRUE(result.unreadable);
    ASSERT_EQ(result.recordings[0].findings.size(), 1u);
    EXPECT_EQ(result.recordings[0].findings[0].kind, FindingKind::RejectedFix);
}
