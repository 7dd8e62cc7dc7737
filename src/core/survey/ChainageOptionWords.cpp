/*
 * Turns the option words a command line gathered into the ChainageOptions that planning takes. A
 * table ties each option to the string member its value is stored in, so a caller can fill a
 * ChainageWords without knowing the options. Once all words are in, they are read in a fixed
 * order, direction, test posts, route, and the first failure ends the reading. Options are filled
 * as it goes, so after an error they may already hold the direction and the posts.
 */
#include "survey/ChainageOptionWords.h"

#include "base/NumberReading.h"

namespace kelsit::survey {
namespace {

using W = ChainageWords;

// The defaults quoted in the help texts repeat the initial values in ChainageWords; change both
// together.
const ChainageOption kOptions[] = {
    {"--direction", "auto|ascending|descending",
     "the way each recording was walked: auto (from the route, the test posts passed or the other recordings "
     "of "
     "its station series; a lone one ascending)",
     &W::direction},
    {"--stations", "FILE.csv",
     "test posts (name,chainage_m,latitude,longitude): a walk passing within 15 m of a post takes its "
     "chainage "
     "there, stretched between posts",
     &W::stations},
    {"--route", "FILE",
     "the pipeline's centreline (GeoJSON, KML, GPX, Shapefile, GeoPackage): chainage is the measure "
     "of each fix's nearest point on it",
     &W::route},
    {"--route-layer", "NAME", "the route's layer in FILE (the first with a line)", &W::routeLayer},
    {"--route-start-m", "M", "the chainage of the route's first vertex (0)", &W::routeStart},
    {"--off-route-m", "M", "a fix farther from the route is off it: not judged (10)", &W::offRoute},
};

constexpr NumberRange kChainageRange{-1e7, 1e7};
constexpr NumberRange kOffRouteRange{0.1, 10000};

// Leaves options untouched unless the route loads.
std::optional<ChainageWordsError> ReadRoute(const ChainageWords& words, ChainageOptions& options) {
    std::string reason;
    // Both numbers are read before the route is looked for, so a bad one is refused even without
    // --route. The defaults "0" and "10" lie within their ranges and pass; an --off-route-m of 0
    // does not.
    const std::optional<double> start = ReadDecimalIn(words.routeStart, kChainageRange, reason);
    if (!start)
        return ChainageWordsError{"--route-start-m '" + words.routeStart + "' " + reason, true};
    const std::optional<double> off = ReadDecimalIn(words.offRoute, kOffRouteRange, reason);
    if (!off)
        return ChainageWordsError{"--off-route-m '" + words.offRoute + "' " + reason, true};
    if (words.route.empty()) {
        if (!words.routeLayer.empty())
            return ChainageWordsError{"--route-layer needs --route", true};
        return std::nullopt;
    }
    geo::RouteLoad load = geo::Route::Load(words.route, words.routeLayer);
    if (!load.route)
        return ChainageWordsError{load.error, false};
    // Shared and const, as PlanChainage's threads all place fixes on this one route.
    options.route = RouteOptions{std::make_shared<const geo::Route>(std::move(*load.route)), words.route,
                                 words.routeLayer, *start, *off};
    return std::nullopt;
}

} // namespace

std::span<const ChainageOption> ChainageOptionList() {
    return kOptions;
}

std::optional<ChainageWordsError> ReadChainageWords(const ChainageWords& words, ChainageOptions& options) {
    // The match is exact: "Descending" with a capital is a usage error.
    const std::optional<DirectionChoice> direction = DirectionChoiceNamed(words.direction);
    if (!direction)
        return ChainageWordsError{
            "--direction '" + words.direction + "' is not auto, ascending or descending", true};
    options.direction = *direction;
    if (!words.stations.empty()) {
        TestPostsRead posts = ReadTestPosts(words.stations);
        if (posts.error)
            return ChainageWordsError{*posts.error, false};
        options.posts = std::move(posts.posts);
        options.postsFile = words.stations;
    }
    return ReadRoute(words, options);
}

} // namespace kelsit::survey
