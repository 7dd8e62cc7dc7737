// kelsit-cli: the utility's jobs from a terminal or a script.

#include "Commands.h"
#include "OptionParser.h"
#include "StandardOutput.h"
#include "io/Console.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

using namespace kelsit::cli;

namespace {

// One row of the command table: Run matches the typed word against name, calls run with the words
// after it, and PrintUsage prints usage.
struct Command {
    std::string_view name;
    int (*run)(const Arguments&);
    // The synopsis, as the command's own --help gives it (lines after its
    // first eight spaces in), then what it does, six spaces in; a command with
    // sub-commands has a pair for each.
    std::string_view usage;
};

// Each command registers here, in the order the usage text lists them.
const Command kCommands[] = {
    {"extract", RunExtract,
     "extract [--logger-root DIR] --to DEST [--convert] [--delete-source] [--open]\n"
     "        [--utc] [--quiet]\n"
     "      copy (and convert) the logger's data files"},
    {"convert", RunConvert,
     "convert [--logger-root DIR] [--extract-only] [--delete-source] [--utc] [-j N]\n"
     "        --to DIR FILE...\n"
     "      copy and convert data files"},
    {"list", RunList,
     "list [--logger-root DIR] [FOLDER|FILE]... [--to DEST] [--json] [--utc]\n"
     "      list recordings on the logger or in folders"},
    {"check", RunCheck,
     "check [--criterion V] [--baseline FILE|FOLDER] [--json] [--logger-root DIR]\n"
     "        [THRESHOLD OPTION]... [CHAINAGE OPTION]... [FILE|FOLDER]...\n"
     "      judge a survey before leaving the site"},
    {"info", RunInfo,
     "info FILE [--json]\n"
     "      print one recording's summary"},
    {"export", RunExport,
     "export --format kml|gpx|xlsx|csv [--criterion VOLTS] [--delimiter C]\n"
     "        [--decimal-comma] [--time-style iso|spreadsheet] [--utc]\n"
     "        [--logger-root DIR] [CHAINAGE OPTION]... --to DIR FILE...\n"
     "      export recordings for maps and spreadsheets"},
    {"locate", RunLocate,
     "locate [--logger-root DIR]\n"
     "      print the root folder of the logger's drive"},
    {"schedule", RunSchedule,
     "schedule show FILE\n"
     "      print the fields of a schedule file\n"
     "  schedule write SLOT FILE [--logger-root DIR]\n"
     "      write a schedule onto the logger"},
    {"calibrate", RunCalibrate,
     "calibrate (--all-ranges [--with-ac] | --ac RANGE | --dc RANGE)\n"
     "        [--source-mv MV] [--logger-root DIR]\n"
     "      write the calibration request onto the logger"},
    {"demo-drive", RunDemoDrive,
     "demo-drive DIR [--seed N]\n"
     "      write a simulated logger drive"},
    {"demo-file", RunDemoFile,
     "demo-file FILE [--seed N] [--size-mb N]\n"
     "      write a sample data file"},
};

// The caller picks the stream: standard output when help was asked for, standard error when the
// command is missing, so a script reading the output does not take usage text for data.
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "Usage: kelsit-cli COMMAND [OPTION]...\n\nCommands:\n");
    // The text is a string_view, which promises no terminating zero, so its length goes along as
    // the precision. The two spaces put here indent the first line; later lines carry their own
    // indentation.
    for (const Command& command : kCommands)
        std::fprintf(out, "  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
    std::fprintf(out, "\nkelsit-cli COMMAND --help shows a command's options.\n"
                      "Options: --help, --version\n");
}

// Gives the exit status and leaves closing standard output to main, so the returns here need no
// clean-up.
int Run(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    std::string_view word = argv[1];
    // These words count only in first place; after a command name they go to that command with its
    // other arguments.
    if (word == "--help" || word == "-h" || word == "--version") {
        // "--help list" is refused, naming 'list' as unexpected, rather than ignoring the extra
        // word.
        if (argc > 2) {
            std::fprintf(stderr,
                         "kelsit-cli: unexpected argument '%s' after '%s'\n"
                         "Try 'kelsit-cli --help' for more information.\n",
                         argv[2], argv[1]);
            return kExitUsage;
        }
        if (word == "--version")
            PrintVersion();
        else
            PrintUsage(stdout);
        return kExitOk;
    }
    // The name must match whole: "conv" does not find convert. With "kelsit-cli convert --to out
    // a.bin", argc is 5 and the command gets the three words from argv[2] on; with no further
    // words the range is empty.
    for (const Command& command : kCommands) {
        if (command.name == word)
            return command.run(Arguments(argv + 2, argv + argc));
    }
    // A leading dash decides the wording: "-x" is an unknown option, "x" an unknown command.
    std::fprintf(stderr, "kelsit-cli: unknown %s '%s'\nTry 'kelsit-cli --help' for more information.\n",
                 word.starts_with("-") ? "option" : "command", argv[1]);
    return kExitUsage;
}

} // namespace

// The sink is set before Run, because console lines printed without one are dropped.
int main(int argc, char** argv) {
    // Debug console lines go to standard error, one write per line.
    kelsit::SetConsoleSink(kelsit::FdConsoleSink(STDERR_FILENO));
    // Run has to return first, as FinishStandardOutput closes standard output. It also turns a
    // success into a failure when the command's output could not be written.
    return FinishStandardOutput(Run(argc, argv));
}
