#pragma once
// The option parser every kelsit-cli command uses, so that all commands follow
// one set of conventions: -h/--help and --version everywhere, "--NAME VALUE" and
// "--NAME=VALUE", "--" before operands that begin with a dash, and usage errors
// that name the offending word and point to the command's --help.

#include "Commands.h"
#include "base/NumberReading.h"

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelsit::cli {

class OptionParser {
  public:
    // command: the words after "kelsit-cli" ("extract", "schedule show");
    // synopsis: the rest of the usage line; about: what the command does.
    OptionParser(std::string command, std::string synopsis, std::string about);

    // --NAME without a value.
    OptionParser& Flag(std::string_view name, bool& target, std::string_view help);
    // --NAME VALUE or --NAME=VALUE; the last one given wins.
    OptionParser& Value(std::string_view name, std::string_view valueName, std::string& target,
                        std::string_view help);
    OptionParser& Value(std::string_view name, std::string_view valueName, std::optional<std::string>& target,
                        std::string_view help);
    // --NAME N, N a whole number from 0 up (base/NumberReading), or within
    // range when one is given. An optional target is left empty when the
    // option is not given.
    template <typename Target>
    requires std::same_as<Target, std::uint64_t> || std::same_as<Target, std::optional<std::uint64_t>>
        OptionParser& Number(std::string_view name, std::string_view valueName, Target& target,
                             std::string_view help) {
        return AddNumber(
            name, valueName, [&target](std::uint64_t number) { target = number; }, std::nullopt, help);
    }
    template <typename Target>
    requires std::same_as<Target, std::uint64_t> || std::same_as<Target, std::optional<std::uint64_t>>
        OptionParser& Number(std::string_view name, std::string_view valueName, Target& target,
                             NumberRange range, std::string_view help) {
        return AddNumber(
            name, valueName, [&target](std::uint64_t number) { target = number; }, range, help);
    }
    // --NAME X, X a plain decimal (base/NumberReading) within range, handed to set.
    OptionParser& Decimal(std::string_view name, std::string_view valueName, std::function<void(double)> set,
                          NumberRange range, std::string_view help);
    // --NAME VALUE handed to take, which sets its target or gives why the
    // value is refused ("is not from 1 to 86400").
    OptionParser& Checked(std::string_view name, std::string_view valueName,
                          std::function<std::optional<std::string>(const std::string&)> take,
                          std::string_view help);
    // A one-letter name ("-j") for the option declared last.
    OptionParser& Short(std::string_view name);
    // Text shown after the options in --help: exit statuses, examples.
    OptionParser& Notes(std::string_view text);

    // Sets the targets of the options in arguments and gives the other words,
    // in order, as operands. nullopt: go on. Otherwise the command returns this
    // status at once: 0 after --help or --version, kExitUsage after a usage
    // error (already reported).
    std::optional<int> Parse(const std::vector<std::string>& arguments,
                             std::vector<std::string>& operands) const;

    // Reports "kelsit-cli: COMMAND: message" and where to find help; returns kExitUsage.
    int UsageError(std::string_view message) const;

    void PrintHelp(std::FILE* out) const;
    const std::string& Command() const { return m_command; }

  private:
    OptionParser& AddNumber(std::string_view name, std::string_view valueName,
                            std::function<void(std::uint64_t)> set, std::optional<NumberRange> range,
                            std::string_view help);

    struct Option {
        std::string name;      // with its dashes: "--to"
        std::string valueName; // empty for a flag
        std::string help;
        // Takes the value (empty for a flag); false with the reason when it is not acceptable.
        std::function<bool(const std::string& value, std::string& reason)> take;
        std::string shortName = {}; // "-j", or empty
    };
    const Option* Find(std::string_view name) const;

    std::string m_command;
    std::string m_synopsis;
    std::string m_about;
    std::string m_notes;
    std::vector<Option> m_options;
};

// Prints "kelsit-cli VERSION".
void PrintVersion();

} // namespace kelsit::cli
