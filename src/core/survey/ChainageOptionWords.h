#pragma once
// The command-line options that say how recordings are placed along the line,
// one entry each, so that kelsit-cli check and export and kelsit-viewer
// --report take the same words. The words are gathered first and read
// together at the end, as the route's layer and start go with its file.

#include "survey/ChainagePlan.h"

#include <optional>
#include <span>
#include <string>

namespace kelsit::survey {

struct ChainageWords {
    std::string direction = "auto";
    std::string stations;   // a test posts CSV file
    std::string route;      // a vector file with the pipeline's centreline
    std::string routeLayer; // its layer
    std::string routeStart = "0";
    std::string offRoute = "10";
};

struct ChainageOption {
    const char* name;      // "--direction"
    const char* valueName; // "auto|ascending|descending"
    const char* help;
    std::string ChainageWords::*word;
};

std::span<const ChainageOption> ChainageOptionList();

// Why the words could not be read: a usage error (a word or number the option
// does not take) or a file that could not be read.
struct ChainageWordsError {
    std::string message;
    bool usage = false;
};

// The options the words give, with the test posts and the route read from
// their files; or why not.
std::optional<ChainageWordsError> ReadChainageWords(const ChainageWords& words, ChainageOptions& options);

} // namespace kelsit::survey
