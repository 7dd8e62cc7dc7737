/*
 * Turns a command's declared options into assignments to its variables, and into the help text.
 * Each declaring method stores an entry whose take function holds the target or setter, so parsing
 * needs no knowledge of value types. Parse first has the words split into options and operands,
 * then runs the take functions in order and stops at the first refusal. Declarations must
 * therefore come before Parse, and the variables bound by reference must still exist when it runs.
 * Errors and help are worded here, so they look alike in each command.
 */
#include "OptionParser.h"

#include "base/OptionWords.h"

#include <algorithm>

namespace kelsit::cli {

OptionParser::OptionParser(std::string command, std::string synopsis, std::string about)
    : m_command(std::move(command)), m_synopsis(std::move(synopsis)), m_about(std::move(about)) {}

OptionParser& OptionParser::Flag(std::string_view name, bool& target, std::string_view help) {
    // The empty value name is what marks the entry as a flag, both for Parse and for the help
    // text.
    m_options.push_back(
        {std::string(name), {}, std::string(help), [&target](const std::string&, std::string&) {
             target = true;
             return true;
         }});
    return *this;
}

OptionParser& OptionParser::Value(std::string_view name, std::string_view valueName, std::string& target,
                                  std::string_view help) {
    m_options.push_back({std::string(name), std::string(valueName), std::string(help),
                         [&target](const std::string& value, std::string&) {
                             target = value;
                             return true;
                         }});
    return *this;
}

// The target stays nullopt unless the option occurs, so a caller can tell an option not given from
// one given with an empty value.
OptionParser& OptionParser::Value(std::string_view name, std::string_view valueName,
                                  std::optional<std::string>& target, std::string_view help) {
    m_options.push_back({std::string(name), std::string(valueName), std::string(help),
                         [&target](const std::string& value, std::string&) {
                             target = value;
                             return true;
                         }});
    return *this;
}

OptionParser& OptionParser::Checked(std::string_view name, std::string_view valueName,
                                    std::function<std::optional<std::string>(const std::string&)> take,
                                    std::string_view help) {
    m_options.push_back({std::string(name), std::string(valueName), std::string(help),
                         [take = std::move(take)](const std::string& value, std::string& reason) {
                             // The result of take reads the other way round from this function's
                             // own: nullopt means accepted, and a text is the reason for refusing.
                             const std::optional<std::string> refused = take(value);
                             if (refused)
                                 reason = *refused;
                             return !refused;
                         }});
    return *this;
}

// Both Number templates end here; set hides whether the target is a plain number or an optional
// one. It runs only after a successful read, so a refused value leaves the target as it was.
OptionParser& OptionParser::AddNumber(std::string_view name, std::string_view valueName,
                                      std::function<void(std::uint64_t)> set,
                                      std::optional<NumberRange> range, std::string_view help) {
    m_options.push_back({std::string(name), std::string(valueName), std::string(help),
                         [set = std::move(set), range](const std::string& value, std::string& reason) {
                             const std::optional<std::uint64_t> number =
                                 ReadWholeNumberIn(value, range, reason);
                             if (number)
                                 set(*number);
                             return number.has_value();
                         }});
    return *this;
}

OptionParser& OptionParser::Decimal(std::string_view name, std::string_view valueName,
                                    std::function<void(double)> set, NumberRange range,
                                    std::string_view help) {
    m_options.push_back({std::string(name), std::string(valueName), std::string(help),
                         [set = std::move(set), range](const std::string& value, std::string& reason) {
                             const std::optional<double> number = ReadDecimalIn(value, range, reason);
                             if (number)
                                 set(*number);
                             return number.has_value();
                         }});
    return *this;
}

OptionParser& OptionParser::Notes(std::string_view text) {
    m_notes = text;
    return *this;
}

OptionParser& OptionParser::Short(std::string_view name) {
    // Applies to the entry added last, so it must directly follow that option's declaration;
    // calling it before any option is declared is not allowed.
    m_options.back().shortName = name;
    return *this;
}

// The pointer leads into m_options and holds only until another option is declared, as the vector
// may then move its entries.
const OptionParser::Option* OptionParser::Find(std::string_view name) const {
    for (const Option& option : m_options) {
        // The test for an empty short name keeps an empty search name from matching options that
        // have none.
        if (option.name == name || (!option.shortName.empty() && option.shortName == name))
            return &option;
    }
    return nullptr;
}

std::optional<int> OptionParser::Parse(const std::vector<std::string>& arguments,
                                       std::vector<std::string>& operands) const {
    const OptionWords read =
        ReadOptionWords(arguments, [this](std::string_view name) -> std::optional<OptionKind> {
            // These three are not in m_options, so they must be recognised before Find is asked,
            // or they would count as unknown.
            if (name == "-h" || name == "--help" || name == "--version")
                return OptionKind::Flag;
            const Option* option = Find(name);
            if (!option)
                return std::nullopt;
            return option->valueName.empty() ? OptionKind::Flag : OptionKind::Value;
        });
    // Options take effect in the order given, up to the first word that cannot be read.
    for (const OptionWord& word : read.options) {
        // Options ahead of --help have already taken effect by now, and a refused value among them
        // is reported instead of the help.
        if (word.name == "-h" || word.name == "--help" || word.name == "--version") {
            // "--help me" may be a typo for something else: say so rather than guess.
            if (word.index + 1 < arguments.size())
                return UsageError("unexpected argument '" + arguments[word.index + 1] + "' after '" +
                                  word.name + "'");
            if (word.name == "--version")
                PrintVersion();
            else
                PrintHelp(stdout);
            return kExitOk;
        }
        const Option* option = Find(word.name);
        std::string reason;
        // The reason completes the sentence, so it must read on from the value, as in "option
        // '--NAME': '0' is not from 1 to 86400".
        if (!option->take(word.value, reason))
            return UsageError("option '" + word.name + "': '" + word.value + "' " + reason);
    }
    // Looked at only after the loop, so a refused value in an earlier option is reported ahead of
    // a later word that could not be read.
    switch (read.problem) {
    case OptionProblem::None:
        break;
    case OptionProblem::UnknownOption:
        return UsageError("unknown option '" + read.problemName + "'");
    case OptionProblem::FlagWithValue:
        return UsageError("option '" + read.problemName + "' takes no value");
    case OptionProblem::MissingValue:
        return UsageError("option '" + read.problemName + "' needs a value: " + read.problemName + " " +
                          Find(read.problemName)->valueName);
    }
    // Operands are appended, not assigned, and only on success; a run that ends early leaves the
    // caller's list untouched.
    operands.insert(operands.end(), read.operands.begin(), read.operands.end());
    return std::nullopt;
}

int OptionParser::UsageError(std::string_view message) const {
    // A string_view need not end in a null byte, so the message is printed with its length. The
    // status is returned so that callers can report and leave in one statement.
    std::fprintf(stderr, "kelsit-cli: %s: %.*s\nTry 'kelsit-cli %s --help' for more information.\n",
                 m_command.c_str(), static_cast<int>(message.size()), message.data(), m_command.c_str());
    return kExitUsage;
}

void OptionParser::PrintHelp(std::FILE* out) const {
    std::fprintf(out, "Usage: kelsit-cli %s %s\n\n%s\n\nOptions:\n", m_command.c_str(), m_synopsis.c_str(),
                 m_about.c_str());
    struct Row {
        std::string left;
        std::string help;
    };
    std::vector<Row> rows;
    // Four spaces take the place of a short name such as "-j, ", so the long names line up whether
    // or not an option has one.
    for (const Option& option : m_options)
        rows.push_back({(option.shortName.empty() ? "    " : option.shortName + ", ") + option.name +
                            (option.valueName.empty() ? "" : " " + option.valueName),
                        option.help});
    rows.push_back({"-h, --help", "show this help and exit"});
    rows.push_back({"    --version", "show the version and exit"});
    // The widest left part must be known before the first row is printed, hence the two passes. It
    // is at least 13, the length of the --version row with its indent.
    std::size_t width = 0;
    for (const Row& row : rows)
        width = std::max(width, row.left.size());
    for (const Row& row : rows)
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), row.left.c_str(), row.help.c_str());
    if (!m_notes.empty())
        std::fprintf(out, "\n%s\n", m_notes.c_str());
}

void PrintVersion() {
    std::printf("kelsit-cli %s\n", KELSIT_VERSION);
}

} // namespace kelsit::cli
