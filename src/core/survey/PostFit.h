#pragma once
// A walk's chainage tied to the test posts it passes ("rubber banding"): the
// ground a surveyor walks is longer or shorter than the pipeline's stationing
// (the pipe snakes, the walk cuts corners), so the measure walked is stretched
// or shrunk between two posts to fit their chainages.

#include "survey/TestPosts.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelsit::survey {

// An accepted fix of a recording, in file order, with its measure: metres
// walked from the first accepted fix, never decreasing.
struct MeasuredPoint {
    double latitude = 0;
    double longitude = 0;
    double measure = 0;
};

// A post the walk passed: the point nearest to it, and how far that is.
struct PostPass {
    std::size_t post = 0;  // into the posts
    std::size_t point = 0; // into the points
    double metres = 0;
};

// A stretch between two consecutive passed posts whose measure is not its stationing.
struct StretchMismatch {
    std::size_t fromPost = 0;
    std::size_t toPost = 0;
    double measured = 0;  // metres walked between the posts' points
    double stationed = 0; // the posts' chainage difference, unsigned
};

struct PostFit {
    std::vector<double> chainage;            // one per point
    std::vector<PostPass> passed;            // in point order (posts at one point as `direction` runs)
    std::vector<std::size_t> notPassed;      // posts never within the near distance, in post order
    std::vector<StretchMismatch> mismatches; // in point order
};

inline constexpr double kPostNearMetres = 15;
inline constexpr double kPostMismatchShare = 0.10;

// Each post within nearMetres of the walk is passed at its nearest point (the
// first of equally near ones), which takes the post's chainage; a post passed
// twice, on a walk back, is tied to one point only; posts at one point are
// met in the order `direction` runs, and the point takes the last one's
// chainage, from which the walk goes on. Between two consecutive passed posts
// the chainage is linear in the measure, rising or falling as their chainages
// do, stretch by stretch even where they do not rise or fall consistently.
// Before the first and after the last passed post it moves by the measure
// itself, in the direction of the nearest stretch walked whose posts differ
// in chainage, or else of `direction` (below 0 descending, else ascending). A stretch is a mismatch when its
// measure differs from its stationing by more than mismatchShare of it. Nothing when no post is passed.
std::optional<PostFit> FitToPosts(std::span<const MeasuredPoint> points, std::span<const TestPost> posts,
                                  int direction, double nearMetres = kPostNearMetres,
                                  double mismatchShare = kPostMismatchShare);

// "between posts TP12 (1200 m) and TP13 (1450 m) the walk measured 310 m (+24 %)"; the
// share is left out where the posts have the same chainage.
std::string MismatchDetail(const StretchMismatch& mismatch, std::span<const TestPost> posts);

} // namespace kelsit::survey
