/*
 * Gives every recorded point a chainage by tying the walk to the posts it passed. FitToPosts finds
 * each post's nearest point, sorts these passes along the walk and turns them into anchors, pairs
 * of measure and chainage. Fill then interpolates between anchors and extends beyond the outer
 * ones, and a last pass compares each stretch's walked length with its stationing. The passes and
 * anchors are parallel lists, so index k means the same post in both.
 */
#include "survey/PostFit.h"

#include "survey/Finding.h"
#include "survey/FixAcceptance.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace kelsit::survey {
namespace {

// The point nearest to the post within near metres; the first of equally near ones.
std::optional<PostPass> NearestPoint(std::span<const GeoPoint> points, const TestPost& post,
                                     std::size_t postIndex, double near) {
    const GeoPoint at = GeoPoint::Of(post.latitude, post.longitude);
    std::optional<PostPass> nearest;
    for (std::size_t point = 0; point < points.size(); ++point) {
        if (!WithinMetres(at, points[point], near))
            continue;
        const double metres = GreatCircleMetres(at, points[point]);
        // Strictly less, so a later point at the same distance does not replace the first.
        if (!nearest || metres < nearest->metres)
            nearest = PostPass{postIndex, point, metres};
    }
    return nearest;
}

struct Anchor {
    double measure;
    double chainage;
};

// +1 or -1: the way chainage runs with the measure along the first stretch,
// in the order given, that was walked and whose posts differ; `direction`
// when there is none.
template <typename Anchors> double Sense(const Anchors& anchors, int direction) {
    // The sign of the product tells whether both rise together: measure 0 to 310 with chainage
    // 1450 to 1200 gives -1. Walking the anchors in reverse flips both differences, so the sign
    // holds there too. The list must not be empty, as std::next is taken at once.
    for (auto a = anchors.begin(), b = std::next(a); a != anchors.end() && b != anchors.end(); ++a, ++b)
        if (a->measure != b->measure && a->chainage != b->chainage)
            return (b->chainage - a->chainage) * (b->measure - a->measure) > 0 ? 1.0 : -1.0;
    return direction < 0 ? -1.0 : 1.0;
}

void Fill(std::span<const MeasuredPoint> points, const std::vector<PostPass>& passed,
          const std::vector<Anchor>& anchors, int direction, std::vector<double>& chainage) {
    const Anchor& first = anchors.front();
    const double before = Sense(anchors, direction);
    // Counts back from the first anchor: with chainage 1200 at measure 40, a point at measure 10
    // gets 1170 on an ascending walk and 1230 on a descending one.
    for (std::size_t point = 0; point < passed.front().point; ++point)
        chainage[point] = first.chainage - before * (first.measure - points[point].measure);
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const Anchor& a = anchors[k];
        const Anchor& b = anchors[k + 1];
        // Chainage per metre walked, 250 / 310 for posts at 1200 and 1450 m walked in 310 m. Equal
        // measures would divide by zero; the points between then keep the first post's chainage.
        const double scale =
            b.measure > a.measure ? (b.chainage - a.chainage) / (b.measure - a.measure) : 0.0;
        // The end point is left to the next stretch. Two posts at one point make an empty range,
        // which is how the later post's chainage wins.
        for (std::size_t point = passed[k].point; point < passed[k + 1].point; ++point)
            chainage[point] = a.chainage + scale * (points[point].measure - a.measure);
    }
    const Anchor& last = anchors.back();
    const double after = Sense(anchors | std::views::reverse, direction);
    // Starts at the last passed point itself, which gets exactly its post's chainage.
    for (std::size_t point = passed.back().point; point < points.size(); ++point)
        chainage[point] = last.chainage + after * (points[point].measure - last.measure);
}

std::string MetresText(double metres) {
    return DecimalText(metres, metres == std::round(metres) ? 0 : 1) + " m";
}

} // namespace

std::optional<PostFit> FitToPosts(std::span<const MeasuredPoint> points, std::span<const TestPost> posts,
                                  int direction, double nearMetres, double mismatchShare) {
    std::vector<GeoPoint> located;
    located.reserve(points.size());
    for (const MeasuredPoint& point : points)
        located.push_back(GeoPoint::Of(point.latitude, point.longitude));
    PostFit fit;
    for (std::size_t post = 0; post < posts.size(); ++post) {
        if (std::optional<PostPass> pass = NearestPoint(located, posts[post], post, nearMetres))
            fit.passed.push_back(*pass);
        else
            fit.notPassed.push_back(post);
    }
    // Fill takes the front and back of the passes and anchors, so it needs at least one.
    if (fit.passed.empty())
        return std::nullopt;
    // Posts at one point in the order the walk runs, so that the stretches
    // beyond them keep its direction.
    std::stable_sort(fit.passed.begin(), fit.passed.end(), [&](const PostPass& a, const PostPass& b) {
        // Point order also puts the measures in non-decreasing order, which the scale in Fill
        // relies on.
        if (a.point != b.point)
            return a.point < b.point;
        return direction < 0 ? posts[a.post].chainage > posts[b.post].chainage
                             : posts[a.post].chainage < posts[b.post].chainage;
    });
    std::vector<Anchor> anchors;
    for (const PostPass& pass : fit.passed)
        anchors.push_back({points[pass.point].measure, posts[pass.post].chainage});
    fit.chainage.resize(points.size());
    Fill(points, fit.passed, anchors, direction, fit.chainage);
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const double measured = anchors[k + 1].measure - anchors[k].measure;
        const double stationed = std::abs(anchors[k + 1].chainage - anchors[k].chainage);
        // Multiplying rather than dividing lets a stationing of 0 through: any metres walked are
        // then a mismatch. At a share of 0.10, 310 m against 250 m differs by 60, over the allowed
        // 25.
        if (std::abs(measured - stationed) > mismatchShare * stationed)
            fit.mismatches.push_back({fit.passed[k].post, fit.passed[k + 1].post, measured, stationed});
    }
    return fit;
}

std::string MismatchDetail(const StretchMismatch& mismatch, std::span<const TestPost> posts) {
    const TestPost& from = posts[mismatch.fromPost];
    const TestPost& to = posts[mismatch.toPost];
    std::string detail = "between posts " + from.name + " (" + MetresText(from.chainage) + ") and " +
                         to.name + " (" + MetresText(to.chainage) + ") the walk measured " +
                         DecimalText(mismatch.measured, 0) + " m";
    if (mismatch.stationed > 0) {
        // Relative to the stationing: 310 against 250 gives +24. The sign is written separately,
        // so a surplus shows its plus.
        const double share = (mismatch.measured - mismatch.stationed) / mismatch.stationed * 100;
        detail += std::string(" (") + (share < 0 ? "-" : "+") + DecimalText(std::abs(share), 0) + " %)";
    }
    return detail;
}

} // namespace kelsit::survey
