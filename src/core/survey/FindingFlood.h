#pragma once
// A flood of findings of one kind in one recording (a receiver that loses
// every fix, a logger that stops between every two cycles) is kept as its
// first kMostFindingsOfAKind findings and one finding that stands for the
// rest: how many, the first and the last. Check's lines, its JSON and the
// report all show that one finding, so they agree, and a recording's findings
// take memory and pages bounded by the number of kinds, not by the file.

#include "survey/Finding.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelsit::survey {

constexpr std::size_t kMostFindingsOfAKind = 100;

// The finding that stands for more findings of kind beyond those kept, the
// first of them from (time, chainage), the last up to: "and 2,999,900 more
// rejected fixes, first at 2014-04-19T14:56:07.000Z (1000.0 m), last at ...".
Finding FloodFinding(FindingKind kind, std::uint64_t more, std::uint64_t from,
                     const std::optional<double>& fromChainage, std::uint64_t to,
                     const std::optional<double>& toChainage);

// "2,999,900": thousands apart, the same in every locale.
std::string GroupedDigits(std::uint64_t value);

} // namespace kelsit::survey
