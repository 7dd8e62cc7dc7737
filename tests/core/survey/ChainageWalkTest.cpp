// Chainage against walks whose true chainage is known at every cycle: stops
// with GPS scatter, walks against the chainage, walks back and drives.

#include "TempDir.h"
#include "TestWalk.h"
#include "geo/Route.h"
#include "survey/Chainage.h"
#include "survey/ChainagePlan.h"
#include "survey/SurveyCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace kelsit;
using namespace kelsit::survey;

namespace {

std::string Write(const TempDir& dir, const std::string& name, const TestWalk& walk) {
    const std::string path = (dir.Path() / name).string();
    EXPECT_TRUE(walk.WriteFile(path));
    return path;
}

// The chainage the product gives each cycle of the walk, in order.
std::vector<std::optional<double>> Placed(const std::string& path, std::shared_ptr<const RecordingPlan> plan,
                                          const TestWalk& walk) {
    ChainageCursor cursor(path, std::move(plan));
    std::vector<std::optional<double>> placed;
    for (const TestWalk::Cycle& cycle : walk.Cycles())
        placed.push_back(cursor.At(cycle.time));
    return placed;
}

// The placed chainage of the cycle at second s of the walk.
double PlacedAt(const std::vector<std::optional<double>>& placed, int second) {
    EXPECT_TRUE(placed.at(static_cast<std::size_t>(second)).has_value()) << "second " << second;
    return placed.at(static_cast<std::size_t>(second)).value_or(NAN);
}

std::vector<Finding> OfKind(const RecordingCheck& check, FindingKind kind) {
    std::vector<Finding> found;
    for (const Finding& finding : check.findings)
        if (finding.kind == kind)
            found.push_back(finding);
    return found;
}

} // namespace

// A consumer receiver's scatter of +-2.5 m: a normal error of 1.8 m on each
// axis, 2.5 m from the truth on average.
constexpr double kConsumerScatter = 1.8;

// A ten-minute stop at a test post, 300 m into the walk, with a consumer
// receiver's scatter: the stop adds at most 3 m and is one finding, at a fix
// a second and at one every five seconds; at one every ten, at most a fix's walk.
TEST(ChainageWalkTest, StopWithScatterAddsNoDistance) {
    const struct {
        int fixSeconds;
        double mostGrowth;
    } cases[] = {{1, 3.0}, {5, 3.0}, {10, 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("a fix every " + std::to_string(c.fixSeconds) + " s");
        TempDir dir;
        TestWalk walk(
            {.chainage = 1000, .fixSeconds = c.fixSeconds, .scatterMetres = kConsumerScatter, .seed = 7});
        walk.WalkTo(300).Stand(600).WalkTo(600);
        const std::string path = Write(dir, "stop.RKM", walk);
        const auto placed = Placed(path, PlanRecording(path, {}), walk);

        // Seconds 300 to 900 are the stop; the truth is 1300 m throughout.
        EXPECT_LE(std::abs(PlacedAt(placed, 900) - PlacedAt(placed, 300)), c.mostGrowth);
        EXPECT_NEAR(PlacedAt(placed, 600), 1300.0, 6.0);
        EXPECT_NEAR(PlacedAt(placed, 1100), 1500.0, 6.0); // 200 m on
        EXPECT_NEAR(PlacedAt(placed, 1190), 1590.0, 12.0);

        const RecordingCheck check = CheckRecording(path, {});
        const std::vector<Finding> stops = OfKind(check, FindingKind::StandingStill);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_GE(stops[0].to - stops[0].from, 540000u);
        EXPECT_NEAR(stops[0].fromChainage.value_or(0), 1300.0, 6.0);
    }
}

// Walking 1 km at a fix a second with 1.5 m of scatter: the distance within 2 %.
TEST(ChainageWalkTest, WalkingWithScatterMeasuresTheDistance) {
    TempDir dir;
    TestWalk walk({.chainage = 0, .fixSeconds = 1, .scatterMetres = 1.5, .seed = 3});
    walk.WalkTo(1000, 1.2);
    const std::string path = Write(dir, "walk.RKM", walk);
    const RecordingCheck check = CheckRecording(path, {});
    ASSERT_TRUE(check.chainageTo);
    EXPECT_NEAR(*check.chainageTo, 1000.0, 20.0);
    EXPECT_TRUE(OfKind(check, FindingKind::StandingStill).empty());
}

// Walking slowly is not standing.
TEST(ChainageWalkTest, SlowWalkIsNotAStop) {
    for (const int fixSeconds : {1, 5, 10}) {
        SCOPED_TRACE("a fix every " + std::to_string(fixSeconds) + " s");
        TempDir dir;
        TestWalk walk(
            {.chainage = 0, .fixSeconds = fixSeconds, .scatterMetres = kConsumerScatter, .seed = 11});
        walk.WalkTo(180, 0.3);
        const std::string path = Write(dir, "slow.RKM", walk);
        const RecordingCheck check = CheckRecording(path, {});
        EXPECT_TRUE(OfKind(check, FindingKind::StandingStill).empty());
        EXPECT_NEAR(check.chainageTo.value_or(0), 180.0, 8.0);
    }
}

// Three recordings of a series, the middle one walked from 6000 m down to
// 5000 m: it is placed descending by its neighbours, the survey has no false
// gap or overlap, and its defect is where it is.
TEST(ChainageWalkTest, RecordingWalkedAgainstTheChainage) {
    TempDir dir;
    TestWalk up({.chainage = 4000, .seed = 1});
    up.WalkTo(1005); // its last fix at 1000 m
    TestWalk down({.chainage = 6000, .descending = true, .seed = 2, .start = TestWalk::kStart + 3600000});
    down.WalkTo(500).Potentials(-1000, -800).WalkTo(560).Potentials(-1200, -950).WalkTo(1005);
    TestWalk on({.chainage = 6000, .seed = 3, .start = TestWalk::kStart + 7200000});
    on.WalkTo(1005);
    const std::vector<std::string> paths{Write(dir, "a.RKM", up), Write(dir, "b.RKM", down),
                                         Write(dir, "c.RKM", on)};

    const CheckResult result = CheckSurvey(paths, {});
    ASSERT_EQ(result.recordings.size(), 3u);
    EXPECT_EQ(result.recordings[0].direction, Direction::Ascending);
    EXPECT_EQ(result.recordings[1].direction, Direction::Descending);
    EXPECT_EQ(result.recordings[1].directionBasis, DirectionBasis::Neighbours);
    EXPECT_EQ(result.recordings[2].direction, Direction::Ascending);
    ASSERT_EQ(result.surveys.size(), 1u);
    EXPECT_TRUE(result.surveys[0].findings.empty()) << result.surveys[0].findings[0].detail;
    EXPECT_NEAR(result.surveys[0].coveredMetres, 3000.0, 10.0);

    const std::vector<Finding> below = OfKind(result.recordings[1], FindingKind::BelowCriterion);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_NEAR(below[0].fromChainage.value_or(0), 5500.0, 5.0);
    EXPECT_NEAR(below[0].toChainage.value_or(0), 5441.0, 5.0);

    // Told so, the same recording is placed as given.
    const CheckResult given =
        CheckSurvey({paths[1]}, {}, 1, nullptr, {.direction = DirectionChoice::Descending});
    EXPECT_EQ(given.recordings[0].directionBasis, DirectionBasis::Given);
    EXPECT_NEAR(given.recordings[0].chainageTo.value_or(0), 5000.0, 5.0);
    // Alone, with nothing to go by, it is ascending.
    const CheckResult alone = CheckSurvey({paths[1]}, {});
    EXPECT_EQ(alone.recordings[0].direction, Direction::Ascending);
    EXPECT_EQ(alone.recordings[0].directionBasis, DirectionBasis::Default);
}

// Walking back 50 m to read a stretch again: the chainage falls on the way
// back and the rest of the walk is not pushed on by it.
TEST(ChainageWalkTest, WalkingBackGivesFallingChainage) {
    TempDir dir;
    TestWalk walk({.chainage = 1000, .fixSeconds = 1, .scatterMetres = 1.5, .seed = 5});
    walk.WalkTo(300).WalkTo(250).WalkTo(600);
    const std::string path = Write(dir, "back.RKM", walk);
    const auto placed = Placed(path, PlanRecording(path, {}), walk);
    EXPECT_NEAR(PlacedAt(placed, 300), 1300.0, 8.0); // the turn, where the smoothing rounds it off
    EXPECT_NEAR(PlacedAt(placed, 330), 1270.0, 6.0); // on the way back
    EXPECT_NEAR(PlacedAt(placed, 350), 1250.0, 8.0); // the second turn
    EXPECT_NEAR(PlacedAt(placed, 550), 1450.0, 8.0);
    EXPECT_NEAR(PlacedAt(placed, 699), 1599.0, 12.0);
}

// A drive of 2.5 km at 13 m/s between two sites, readings taken in the van:
// one travelling finding, the drive's readings not judged, and the second site
// placed by the straight line between the fixes either side.
TEST(ChainageWalkTest, DriveBetweenSitesIsNotJudged) {
    TempDir dir;
    TestWalk walk({.chainage = 1000, .fixSeconds = 5, .scatterMetres = 2.0, .seed = 9});
    walk.WalkTo(500).Potentials(-400, -400).DriveTo(3000, 13).Potentials(-1200, -950).WalkTo(3500);
    const std::string path = Write(dir, "drive.RKM", walk);
    const RecordingCheck check = CheckRecording(path, {});
    EXPECT_EQ(OfKind(check, FindingKind::Travelling).size(), 1u);
    EXPECT_TRUE(OfKind(check, FindingKind::BelowCriterion).empty());
    EXPECT_TRUE(OfKind(check, FindingKind::NoInterruption).empty());
    EXPECT_NEAR(check.chainageTo.value_or(0), 4500.0, 25.0);
    // The drive covers nothing: the recording covers the two sites.
    ASSERT_EQ(check.covered.size(), 2u);
    EXPECT_NEAR(check.covered[0].to, 1500.0, 10.0);
    EXPECT_NEAR(check.covered[1].from, 4000.0, 25.0);
}

namespace {

// Test posts along a straight pipeline north, stationed by the operator 10 %
// longer than the ground between TP1 and TP2; TP3 far off its stationing; TP4
// never passed.
std::vector<TestPost> Posts(const TestWalk& walk) {
    const auto at = [&](const char* name, double along, double chainage, double offEast = 0) {
        TestWalk::Point p = walk.PipelineAt(along);
        p.east += offEast;
        return TestPost{name, chainage, TestWalk::Latitude(p), TestWalk::Longitude(p)};
    };
    return {at("TP1", 100, 1110, 4), at("TP2", 500, 1550), at("TP3", 580, 1800), at("TP4", 300, 1330, 40)};
}

} // namespace

// A walk tied to the test posts it passes: the operator's stationing at and
// between them, shifted beyond, and the stretch that disagrees a warning.
TEST(ChainageWalkTest, WalkTiedToTestPosts) {
    TempDir dir;
    TestWalk walk({.chainage = 1000, .fixSeconds = 5, .scatterMetres = kConsumerScatter, .seed = 13});
    walk.WalkTo(600);
    const std::string path = Write(dir, "posts.RKM", walk);
    ChainageOptions options;
    options.posts = Posts(walk);
    const auto plan = PlanChainage({path}, {}, options).front();
    EXPECT_EQ(plan->basis, ChainageBasis::Stations);
    EXPECT_EQ(plan->directionBasis, DirectionBasis::Stations);
    EXPECT_EQ(plan->postsPassed, (std::vector<std::string>{"TP1", "TP2", "TP3"}));
    const auto placed = Placed(path, plan, walk);
    EXPECT_NEAR(PlacedAt(placed, 50), 1060.0, 5.0);  // before TP1: shifted by it
    EXPECT_NEAR(PlacedAt(placed, 100), 1110.0, 5.0); // at TP1
    EXPECT_NEAR(PlacedAt(placed, 300), 1330.0, 6.0); // stretched 10 % between TP1 and TP2
    EXPECT_NEAR(PlacedAt(placed, 500), 1550.0, 5.0); // at TP2

    const CheckResult result = CheckSurvey({path}, {}, 1, nullptr, options);
    const std::vector<Finding> mismatches = OfKind(result.recordings[0], FindingKind::StationMismatch);
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].detail,
              "between posts TP2 (1550 m) and TP3 (1800 m) the walk measured 80 m (-68 %)");
    EXPECT_TRUE(result.pass); // a warning
}

namespace {

// The pipeline of the route tests: 300 m east, then 300 m north.
const std::vector<TestWalk::Point> kBentPipeline{{0, 0}, {300, 0}, {300, 300}};

std::string RouteGeoJson(const std::vector<TestWalk::Point>& line) {
    std::string text = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                       R"("geometry":{"type":"LineString","coordinates":[)";
    char number[96];
    for (std::size_t i = 0; i < line.size(); ++i) {
        std::snprintf(number, sizeof number, "%s[%.9f,%.9f]", i ? "," : "", TestWalk::Longitude(line[i]),
                      TestWalk::Latitude(line[i]));
        text += number;
    }
    return text + "]}}]}";
}

std::string RouteKml(const std::vector<TestWalk::Point>& line) {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2">)"
                       "<Document><Placemark><name>line</name><LineString><coordinates>";
    char number[96];
    for (const TestWalk::Point& p : line) {
        std::snprintf(number, sizeof number, "%.9f,%.9f,0 ", TestWalk::Longitude(p), TestWalk::Latitude(p));
        text += number;
    }
    return text + "</coordinates></LineString></Placemark></Document></kml>";
}

} // namespace

// Along the pipeline's route, written by the test as GeoJSON and as KML:
// the bend is followed, a walk back falls, a detour off the line is off-route
// and not judged, whatever the header says.
TEST(ChainageWalkTest, RouteGivesTheChainage) {
    const struct {
        const char* name;
        std::string text;
    } files[] = {{"route.geojson", RouteGeoJson(kBentPipeline)}, {"route.kml", RouteKml(kBentPipeline)}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        TempDir dir;
        const std::string routePath = (dir.Path() / file.name).string();
        {
            std::ofstream out(routePath);
            out << file.text;
        }
        const geo::RouteLoad load = geo::Route::Load(routePath);
        ASSERT_TRUE(load.route) << load.error;

        // The header says 1000 m; the route starts at 2000 m.
        TestWalk walk({.chainage = 1000,
                       .fixSeconds = 1,
                       .scatterMetres = kConsumerScatter,
                       .seed = 17,
                       .pipeline = kBentPipeline});
        walk.WalkTo(400).WalkTo(350).WalkTo(450);
        // 40 m off the line, where the readings say nothing of the pipe.
        walk.StepAside(15).Potentials(-600, -500).StepAside(40).StepAside(15).Potentials(-1200, -950);
        walk.StepAside(0).WalkTo(550);
        const std::string path = Write(dir, "route.RKM", walk);
        ChainageOptions options;
        options.route = RouteOptions{std::make_shared<geo::Route>(*load.route), file.name, {}, 2000, 10};
        const auto plan = PlanChainage({path}, {}, options).front();
        EXPECT_EQ(plan->basis, ChainageBasis::Route);
        EXPECT_EQ(plan->directionBasis, DirectionBasis::Route);
        const auto placed = Placed(path, plan, walk);
        EXPECT_NEAR(PlacedAt(placed, 200), 2200.0, 3.0);
        EXPECT_NEAR(PlacedAt(placed, 300), 2300.0, 4.0); // the bend
        EXPECT_NEAR(PlacedAt(placed, 400), 2400.0, 4.0);
        EXPECT_NEAR(PlacedAt(placed, 425), 2375.0, 4.0); // walking back
        EXPECT_NEAR(PlacedAt(placed, 550), 2450.0, 4.0);
        EXPECT_NEAR(PlacedAt(placed, 729), 2549.0, 4.0);

        const CheckResult result = CheckSurvey({path}, {}, 1, nullptr, options);
        const RecordingCheck& check = result.recordings[0];
        EXPECT_EQ(OfKind(check, FindingKind::OffRoute).size(), 1u);
        EXPECT_TRUE(OfKind(check, FindingKind::BelowCriterion).empty());
        EXPECT_TRUE(OfKind(check, FindingKind::NoInterruption).empty());
    }
}

// Crews often leave the header's chainage as it was: recordings of a day that
// all start at one chainage give no sign of their direction and stay ascending.
TEST(ChainageWalkTest, RecordingsSharingAHeaderChainageStayAscending) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        TestWalk walk({.chainage = 1500,
                       .seed = static_cast<std::uint64_t>(i + 1),
                       .start = TestWalk::kStart + static_cast<std::uint64_t>(i) * 3600000});
        walk.WalkTo(300.0 + 150 * i);
        paths.push_back(Write(dir, "same" + std::to_string(i) + ".RKM", walk));
    }
    for (const RecordingCheck& r : CheckSurvey(paths, {}).recordings) {
        EXPECT_EQ(r.direction, Direction::Ascending) << r.path;
        EXPECT_EQ(r.directionBasis, DirectionBasis::Default) << r.path;
    }
}

// A recording below the criterion from its first cycle to its last: the
// finding's ends lie before the first accepted fix and after the last, and
// take theirs, saying so; a recording without any accepted fix has none.
TEST(ChainageWalkTest, AWholeRecordingFindingHasBothChainages) {
    TempDir dir;
    TestWalk walk({.chainage = 1000, .fixSeconds = 5, .seed = 19});
    walk.Potentials(-1000, -700).WalkTo(300);
    const std::string path = Write(dir, "weak.RKM", walk);
    const std::vector<Finding> below = OfKind(CheckRecording(path, {}), FindingKind::BelowCriterion);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].detail, "300 cycles, Off up to -0.700 V; chainage of the nearest accepted fix");
    ASSERT_TRUE(below[0].fromChainage && below[0].toChainage);
    EXPECT_NEAR(*below[0].fromChainage, 1000.0, 0.5);
    EXPECT_NEAR(*below[0].toChainage, 1295.0, 0.5); // the last fix, at 295 m

    // The same walk without a fix.
    TestWalk blind({.chainage = 1000, .fixSeconds = 0, .seed = 19});
    blind.Potentials(-1000, -700).WalkTo(300);
    const std::vector<Finding> unplaced =
        OfKind(CheckRecording(Write(dir, "blind.RKM", blind), {}), FindingKind::BelowCriterion);
    ASSERT_EQ(unplaced.size(), 1u);
    EXPECT_FALSE(unplaced[0].fromChainage || unplaced[0].toChainage);
}

// Walking back to read a poor stretch again, and on over it: the stretch is
// read three times and is one finding, where it is.
TEST(ChainageWalkTest, AStretchReadAgainIsOneFinding) {
    TempDir dir;
    TestWalk walk({.chainage = 1000, .fixSeconds = 1, .scatterMetres = 1.0, .seed = 23});
    walk.WalkTo(250).Potentials(-1000, -700).WalkTo(260).Potentials(-1200, -950).WalkTo(300);
    walk.WalkTo(262).Potentials(-1000, -700).WalkTo(248).Potentials(-1200, -950).WalkTo(240);
    walk.WalkTo(250).Potentials(-1000, -700).WalkTo(260).Potentials(-1200, -950).WalkTo(400);
    const std::string path = Write(dir, "again.RKM", walk);
    const std::vector<Finding> below = OfKind(CheckRecording(path, {}), FindingKind::BelowCriterion);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].detail, "10 cycles, Off up to -0.700 V; the stretch read 3 times");
    EXPECT_NEAR(*below[0].fromChainage, 1250.0, 6.0);
    EXPECT_NEAR(*below[0].toChainage, 1260.0, 6.0);
}
