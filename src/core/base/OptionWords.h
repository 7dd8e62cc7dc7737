#pragma once
// How all three programs read their command lines, so they follow one set of
// conventions: "--NAME VALUE" and "--NAME=VALUE"; a value is never empty and
// never the next option ("--to --convert" is a forgotten value, but "-0.85"
// is a value); "--" before operands that begin with a dash; "-" is an operand.
// What an option means, and how a problem is worded, stays with each program.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelsit {

enum class OptionKind { Flag, Value };

struct OptionWord {
    std::string name;  // with its dashes: "--to"
    std::string value; // empty for a flag
    std::size_t index; // of the word that named it
};

enum class OptionProblem {
    None,
    UnknownOption, // a name the program does not know
    FlagWithValue, // "--help=yes"
    MissingValue,  // a value option at the end, before another option, or given ""
};

struct OptionWords {
    std::vector<OptionWord> options; // in the order given, up to any problem
    std::vector<std::string> operands;
    OptionProblem problem = OptionProblem::None;
    std::string problemName; // the option the problem is about, without "=VALUE"
    std::string problemWord; // the whole word
};

// kindOf: what an option name is; nothing for a name the program does not know.
OptionWords ReadOptionWords(const std::vector<std::string>& words,
                            const std::function<std::optional<OptionKind>(std::string_view name)>& kindOf);

} // namespace kelsit
