/*
 * Sorts command-line words into options and operands in one pass from left to right. The caller's
 * kindOf says whether a name is a flag or takes a value, and so whether the next word may be
 * consumed with it. The first problem ends the pass, and the result then holds what was read
 * before it.
 */
#include "base/OptionWords.h"

#include <cctype>

namespace kelsit {
namespace {

bool IsOption(const std::string& word) {
    return word.size() >= 2 && word[0] == '-';
}

// A negative number ("-0.85", "-.5") is a value, not an option.
bool CanBeValue(const std::string& word) {
    if (!IsOption(word))
        return true;
    // Only the start is looked at: "-5x" passes and is left to whoever reads the number, while
    // "-." does not.
    return std::isdigit(static_cast<unsigned char>(word[1])) || (word[1] == '.' && word.size() > 2);
}

} // namespace

OptionWords ReadOptionWords(const std::vector<std::string>& words,
                            const std::function<std::optional<OptionKind>(std::string_view name)>& kindOf) {
    OptionWords read;
    bool optionsEnded = false;
    auto fail = [&](OptionProblem problem, std::string name, const std::string& word) {
        read.problem = problem;
        read.problemName = std::move(name);
        read.problemWord = word;
        return read;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || !IsOption(word)) {
            read.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Kept now, because ++i below may move on to the value's word.
        const std::size_t at = i;
        const std::size_t equals = word.find('=');
        std::string name = word.substr(0, equals);
        const std::optional<OptionKind> kind = kindOf(name);
        if (!kind)
            return fail(OptionProblem::UnknownOption, std::move(name), word);
        std::string value;
        if (*kind == OptionKind::Flag) {
            if (equals != std::string::npos)
                return fail(OptionProblem::FlagWithValue, std::move(name), word);
        } else if (equals != std::string::npos) {
            // Text after '=' is taken as it stands, so "--to=--convert" gives the value
            // "--convert".
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size() && CanBeValue(words[i + 1])) {
            value = words[++i];
        }
        // An empty value ("--to \"\"", an unset shell variable) is never meant.
        if (*kind == OptionKind::Value && value.empty())
            return fail(OptionProblem::MissingValue, std::move(name), word);
        read.options.push_back({std::move(name), std::move(value), at});
    }
    return read;
}

} // namespace kelsit
