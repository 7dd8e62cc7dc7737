// A walk's chainage tied to the test posts it passes: walks laid out here due
// north from a start, their measure the metres walked, and the chainage
// expected at every point worked out by hand from the posts.

#include "survey/PostFit.h"

#include "ProcessLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace kelsit::survey;

namespace {

// The mean earth radius the distances use: a metre north is 1 / (R * pi / 180) degrees.
constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180;
constexpr double kStartLatitude = 52.0;
constexpr double kStartLongitude = -1.5;

double LatitudeAt(double north) {
    return kStartLatitude + north / kMetresPerDegree;
}

double LongitudeAt(double north, double east) {
    return kStartLongitude + east / (kMetresPerDegree * std::cos(LatitudeAt(north) * std::numbers::pi / 180));
}

MeasuredPoint PointAt(double north, double measure, double east = 0) {
    return {LatitudeAt(north), LongitudeAt(north, east), measure};
}

TestPost PostAt(const char* name, double chainage, double north, double east) {
    return {name, chainage, LatitudeAt(north), LongitudeAt(north, east)};
}

// A straight walk north, the measure the metres from the start.
std::vector<MeasuredPoint> StraightWalk(const std::vector<double>& measures) {
    std::vector<MeasuredPoint> points;
    for (double measure : measures)
        points.push_back(PointAt(measure, measure));
    return points;
}

const std::vector<double> kMeasures = {0,   20,  50,  75,  100, 150, 181, 212, 243,
                                       274, 295, 316, 337, 358, 379, 400, 420};

// In file order C, E, A, D, B. Passed in the order A, B, C, D: A to B is 110 m
// of stationing over 100 m walked, B to C 100 m over 124 m (+24 %), C to D
// 100 m over 105 m (+5 %). E lies 20 m off the walk.
const std::vector<TestPost> kPosts = {
    PostAt("C", 1210, 279, 0),  // 5 m beyond the point at 274 m
    PostAt("E", 1050, 100, 20), // 20 m east of the point at 100 m
    PostAt("A", 1000, 50, 3),   // 3 m east of the point at 50 m
    PostAt("D", 1310, 379, 10), // 10 m east of the point at 379 m
    PostAt("B", 1110, 150, -4), // 4 m west of the point at 150 m
};

void ExpectChainages(const PostFit& fit, const std::vector<double>& expected) {
    ASSERT_EQ(fit.chainage.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(fit.chainage[i], expected[i], 1e-9) << "point " << i;
}

void ExpectPassed(const PostFit& fit, const std::vector<PostPass>& expected) {
    ASSERT_EQ(fit.passed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fit.passed[i].post, expected[i].post) << "pass " << i;
        EXPECT_EQ(fit.passed[i].point, expected[i].point) << "pass " << i;
        EXPECT_NEAR(fit.passed[i].metres, expected[i].metres, 0.01) << "pass " << i;
    }
}

void ExpectStretchedBetweenPosts() {
    const std::optional<PostFit> fit = FitToPosts(StraightWalk(kMeasures), kPosts, 1);
    ASSERT_TRUE(fit);
    // Before A moved back by the measure (ascending, as A to B); from A to B
    // 1.1 m a metre walked; B to C 100/124; C to D 100/105; after D the measure.
    ExpectChainages(*fit, {950, 970, 1000, 1027.5, 1055, 1110, 1135, 1160, 1185, 1210, 1230, 1250, 1270, 1290,
                           1310, 1331, 1351});
    ExpectPassed(*fit, {{2, 2, 3}, {4, 5, 4}, {0, 9, 5}, {3, 14, 10}});
    EXPECT_EQ(fit->notPassed, std::vector<std::size_t>{1});
    ASSERT_EQ(fit->mismatches.size(), 1u); // +24 % listed; -9 % and +5 % within 10 %
    EXPECT_EQ(fit->mismatches[0].fromPost, 4u);
    EXPECT_EQ(fit->mismatches[0].toPost, 0u);
    EXPECT_NEAR(fit->mismatches[0].measured, 124, 1e-9);
    EXPECT_NEAR(fit->mismatches[0].stationed, 100, 1e-9);
    EXPECT_EQ(MismatchDetail(fit->mismatches[0], kPosts),
              "between posts B (1110 m) and C (1210 m) the walk measured 124 m (+24 %)");
}

} // namespace

TEST(PostFitTest, StretchesTheMeasureBetweenPassedPosts) {
    ExpectStretchedBetweenPosts();
}

TEST(PostFitTest, SameInADecimalCommaLocale) {
    const ScopedProcessLocale german(kDecimalCommaLocale);
    ASSERT_TRUE(german.Set()) << kDecimalCommaLocale << " is not installed; ./test.sh generates it";
    ExpectStretchedBetweenPosts();
    const std::vector<TestPost> posts = {{"K1", 1200.5, 0, 0}, {"K2", 1300.25, 0, 0}};
    EXPECT_EQ(MismatchDetail({0, 1, 95.4, 99.75}, posts),
              "between posts K1 (1200.5 m) and K2 (1300.3 m) the walk measured 95 m (-4 %)");
}

TEST(PostFitTest, ASinglePostShiftsTheMeasureInTheGivenDirection) {
    const std::vector<TestPost> posts = {PostAt("P", 500, 100, 2)};
    const std::optional<PostFit> descending = FitToPosts(StraightWalk(kMeasures), posts, -1);
    ASSERT_TRUE(descending);
    ExpectChainages(*descending,
                    {600, 580, 550, 525, 500, 450, 419, 388, 357, 326, 305, 284, 263, 242, 221, 200, 180});
    ExpectPassed(*descending, {{0, 4, 2}});
    EXPECT_TRUE(descending->notPassed.empty());
    EXPECT_TRUE(descending->mismatches.empty());
    const std::optional<PostFit> ascending = FitToPosts(StraightWalk(kMeasures), posts, 1);
    ASSERT_TRUE(ascending);
    EXPECT_NEAR(ascending->chainage.front(), 400, 1e-9);
    EXPECT_NEAR(ascending->chainage.back(), 820, 1e-9);
}

TEST(PostFitTest, NothingWhenNoPostIsPassed) {
    const std::vector<MeasuredPoint> walk = StraightWalk(kMeasures);
    const std::vector<TestPost> posts = {PostAt("far", 100, 212, 15.5), PostAt("farther", 200, 500, 0)};
    EXPECT_FALSE(FitToPosts(walk, posts, 1));
    EXPECT_FALSE(FitToPosts(walk, {}, 1));
    EXPECT_FALSE(FitToPosts({}, posts, 1));
    // The near distance is the caller's to choose.
    const std::optional<PostFit> wider = FitToPosts(walk, posts, 1, 16);
    ASSERT_TRUE(wider);
    ExpectPassed(*wider, {{0, 7, 15.5}});
    EXPECT_EQ(wider->notPassed, std::vector<std::size_t>{1});
}

TEST(PostFitTest, APostPassedTwiceIsTiedToItsNearestPointOnly) {
    // North 200 m, then back south 6 m further east.
    std::vector<MeasuredPoint> walk = StraightWalk({0, 50, 100, 150, 200});
    for (double north : {150, 100, 50, 0})
        walk.push_back(PointAt(north, 400 - north, 6));
    // X is 1 m from the way out (7 m from the way back), Y 1 m from the way back.
    const std::vector<TestPost> posts = {PostAt("X", 1000, 50, -1), PostAt("Y", 1100, 150, 5)};
    const std::optional<PostFit> fit = FitToPosts(walk, posts, 1);
    ASSERT_TRUE(fit);
    ExpectChainages(*fit, {950, 1000, 1025, 1050, 1075, 1100, 1150, 1200, 1250});
    ExpectPassed(*fit, {{0, 1, 1}, {1, 5, 1}});
    ASSERT_EQ(fit->mismatches.size(), 1u);
    EXPECT_EQ(MismatchDetail(fit->mismatches[0], posts),
              "between posts X (1000 m) and Y (1100 m) the walk measured 200 m (+100 %)");
    // Back over the very same points: of two equally near, the first.
    const std::vector<MeasuredPoint> sameWay = {PointAt(0, 0), PointAt(50, 50), PointAt(100, 100),
                                                PointAt(50, 150), PointAt(0, 200)};
    const std::optional<PostFit> first = FitToPosts(sameWay, std::vector{PostAt("W", 700, 50, 2)}, 1);
    ASSERT_TRUE(first);
    ExpectChainages(*first, {650, 700, 750, 800, 850});
    ExpectPassed(*first, {{0, 1, 2}});
}

TEST(PostFitTest, PostsOutOfOrderAreFittedStretchByStretch) {
    const std::vector<TestPost> posts = {PostAt("P1", 1000, 50, 0), PostAt("P2", 1100, 250, 0),
                                         PostAt("P3", 1200, 150, 0)};
    const std::optional<PostFit> fit = FitToPosts(StraightWalk({0, 50, 100, 150, 200, 250, 300}), posts, 1);
    ASSERT_TRUE(fit);
    // Up from P1 to P3, down from P3 to P2, on down after P2 as its stretch ran.
    ExpectChainages(*fit, {950, 1000, 1100, 1200, 1150, 1100, 1050});
    ExpectPassed(*fit, {{0, 1, 0}, {2, 3, 0}, {1, 5, 0}});
    ASSERT_EQ(fit->mismatches.size(), 1u);
    EXPECT_EQ(MismatchDetail(fit->mismatches[0], posts),
              "between posts P1 (1000 m) and P3 (1200 m) the walk measured 100 m (-50 %)");
}

TEST(PostFitTest, PostsAtOnePointFollowTheDirection) {
    // Q2 listed first, but ascending the walk meets Q1 first; the point takes Q2's chainage.
    const std::vector<TestPost> posts = {PostAt("Q2", 1020, 100, -2), PostAt("Q1", 1000, 100, 2),
                                         PostAt("R", 1200, 250, 0)};
    const std::optional<PostFit> fit = FitToPosts(StraightWalk({0, 50, 100, 150, 200, 250, 300}), posts, 1);
    ASSERT_TRUE(fit);
    // Before Q1 ascending as Q2 to R, the first stretch walked.
    ExpectChainages(*fit, {900, 950, 1020, 1080, 1140, 1200, 1250});
    ExpectPassed(*fit, {{1, 2, 2}, {0, 2, 2}, {2, 5, 0}});
    ASSERT_EQ(fit->mismatches.size(), 2u);
    EXPECT_EQ(MismatchDetail(fit->mismatches[0], posts),
              "between posts Q1 (1000 m) and Q2 (1020 m) the walk measured 0 m (-100 %)");
    EXPECT_EQ(MismatchDetail(fit->mismatches[1], posts),
              "between posts Q2 (1020 m) and R (1200 m) the walk measured 150 m (-17 %)");
}

TEST(PostFitTest, MismatchDetailOfPostsAtOneChainageHasNoShare) {
    const std::vector<TestPost> posts = {{"K1", 1200.5, 0, 0}, {"K2", 1200.5, 0, 0}};
    EXPECT_EQ(MismatchDetail({0, 1, 30.4, 0}, posts),
              "between posts K1 (1200.5 m) and K2 (1200.5 m) the walk measured 30 m");
}
