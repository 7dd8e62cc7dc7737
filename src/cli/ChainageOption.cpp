/*
 * Registers the chainage options with a command's parser and, once parsing has filled the words,
 * turns them into usable options or an exit status.
 */
#include "ChainageOption.h"

#include "Commands.h"
#include "Diagnostics.h"

namespace kelsit::cli {

void AddChainageOptions(OptionParser& parser, survey::ChainageWords& words) {
    for (const survey::ChainageOption& option : survey::ChainageOptionList())
        parser.Value(option.name, option.valueName, words.*option.word, option.help);
}

std::optional<int> ReadChainageOptions(const OptionParser& parser, const survey::ChainageWords& words,
                                       survey::ChainageOptions& options) {
    const std::optional<survey::ChainageWordsError> error = survey::ReadChainageWords(words, options);
    if (!error)
        return std::nullopt;
    // Wrong usage exits through the parser; other errors are reported and give kExitFailed.
    if (error->usage)
        return parser.UsageError(error->message);
    PrintDiagnostic(error->message);
    return kExitFailed;
}

} // namespace kelsit::cli
