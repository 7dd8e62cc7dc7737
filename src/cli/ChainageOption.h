#pragma once
// The options that say how recordings are placed along the line, for the
// commands that judge or export them (check, export).

#include "OptionParser.h"
#include "survey/ChainageOptionWords.h"

#include <optional>

namespace kelsit::cli {

// Adds --direction, --stations, --route and the route's options.
void AddChainageOptions(OptionParser& parser, survey::ChainageWords& words);

// After parsing: the options the words give (the posts and route files read),
// or the exit status after the reason is reported.
std::optional<int> ReadChainageOptions(const OptionParser& parser, const survey::ChainageWords& words,
                                       survey::ChainageOptions& options);

} // namespace kelsit::cli
