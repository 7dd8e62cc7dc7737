/*
 * Runs command lines through the option reader and compares the options, operands and first
 * problem it reports. The reader knows no option names itself: a callback tells it whether a name
 * is a flag, takes a value or is unknown. Results are flattened to one line of text, so that a row
 * of the table shows order and content together.
 */
#include "base/OptionWords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kelsit;

namespace {

std::optional<OptionKind> KindOf(std::string_view name) {
    if (name == "--quiet" || name == "-q")
        return OptionKind::Flag;
    if (name == "--to" || name == "--criterion")
        return OptionKind::Value;
    // No kind means an unknown option, which the reader reports as UnknownOption.
    return std::nullopt;
}

// The options as "NAME=VALUE" (a flag as its name), then "|", then the operands.
std::string Shown(const OptionWords& read) {
    // Names stay as typed, so "-q" is not shown as "--quiet".
    std::string shown;
    for (const OptionWord& option : read.options)
        shown += option.name + (option.value.empty() ? "" : "=" + option.value) + " ";
    shown += "|";
    for (const std::string& operand : read.operands)
        shown += " " + operand;
    return shown;
}

} // namespace

TEST(OptionWords, ReadsEveryProgramsCommandLineOneWay) {
    struct Case {
        std::vector<std::string> words;
        std::string shown;
        OptionProblem problem;
        std::string problemName;
    };
    // A value may start with a dash, as -0.85 does, but "--quiet" after "--to" leaves the value
    // missing. Reading ends at the first problem and keeps what came before: "-q --bogus=1 --to x"
    // gives only -q.
    const Case cases[] = {
        {{"--to", "out", "a.rkm", "-q"}, "--to=out -q | a.rkm", OptionProblem::None, ""},
        {{"--to=out", "--criterion", "-0.85"}, "--to=out --criterion=-0.85 |", OptionProblem::None, ""},
        {{"--criterion", "-.5", "-"}, "--criterion=-.5 | -", OptionProblem::None, ""},
        {{"--", "--to", "-q"}, "| --to -q", OptionProblem::None, ""},
        {{"--to", "--quiet"}, "|", OptionProblem::MissingValue, "--to"},
        {{"a", "--to"}, "| a", OptionProblem::MissingValue, "--to"},
        {{"--to="}, "|", OptionProblem::MissingValue, "--to"},
        {{"--to", ""}, "|", OptionProblem::MissingValue, "--to"},
        {{"-q", "--bogus=1", "--to", "x"}, "-q |", OptionProblem::UnknownOption, "--bogus"},
        {{"--quiet=yes"}, "|", OptionProblem::FlagWithValue, "--quiet"},
    };
    for (const Case& c : cases) {
        const OptionWords read = ReadOptionWords(c.words, KindOf);
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(Shown(read), c.shown);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.problemName, c.problemName);
    }
}

TEST(OptionWords, KnowsWhereEachOptionWasNamed) {
    const OptionWords read = ReadOptionWords({"a", "--to", "x", "-q"}, KindOf);
    ASSERT_EQ(read.options.size(), 2u);
    // Indexes count all words from 0, operands and values included: a is 0, --to 1, x 2 and -q 3.
    EXPECT_EQ(read.options[0].index, 1u);
    EXPECT_EQ(read.options[1].index, 3u);
}
