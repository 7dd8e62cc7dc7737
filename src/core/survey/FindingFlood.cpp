/*
 * Builds the single finding that stands for a flood, its detail put together from a grouped count,
 * the kind's plural and the first and last places.
 */
#include "survey/FindingFlood.h"

#include "base/IsoTime.h"

namespace kelsit::survey {
namespace {

// "2014-04-19T14:56:07.000Z (1000.0 m)"; the time alone where the chainage is unknown.
std::string Where(std::uint64_t time, const std::optional<double>& chainage) {
    std::string text = IsoUtc(time);
    if (chainage)
        text += " (" + DecimalText(*chainage, 1) + " m)";
    return text;
}

} // namespace

std::string GroupedDigits(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever a multiple of three digits remains: 2999900 gets one before i = 1
        // (6 left) and i = 4 (3 left). The i > 0 test keeps 100 from becoming ",100".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

Finding FloodFinding(FindingKind kind, std::uint64_t more, std::uint64_t from,
                     const std::optional<double>& fromChainage, std::uint64_t to,
                     const std::optional<double>& toChainage) {
    std::string detail = "and " + GroupedDigits(more) + " more " + std::string(KindPlural(kind)) +
                         ", first at " + Where(from, fromChainage) + ", last at " + Where(to, toChainage);
    // The order follows Finding's fields, not the parameters; more lands in grouped, which Count()
    // returns, though 0 would count as 1.
    return {kind, from, to, fromChainage, toChainage, std::move(detail), more};
}

} // namespace kelsit::survey
