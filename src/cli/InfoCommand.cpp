// kelsit-cli info: the full summary of one data file, every header field by name.

#include "Commands.h"
#include "Diagnostics.h"
#include "OptionParser.h"
#include "RecordingJson.h"
#include "TerminalText.h"
#include "base/IsoTime.h"
#include "export/ExportText.h"
#include "recording/HeaderFields.h"
#include "recording/RecordingSummary.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kelsit::cli {
namespace {

// Pads the label to 26 columns so the values line up; a longer label pushes its value right
// instead of being cut.
void Line(const char* label, const std::string& value) {
    std::printf("%-26s %s\n", label, value.c_str());
}

void Line(const char* label, std::uint64_t value) {
    Line(label, std::to_string(value));
}

// Later lines of a note that holds line breaks line up under its first.
std::string Indented(const std::string& text, std::size_t width) {
    // The padding follows the line break itself, so text ending in a break ends with width spaces.
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out += std::string(width, ' ');
    }
    return out;
}

std::string StateText(const RecordingRead& read) {
    if (read.Whole())
        return "whole";
    // The result code is added where the read recorded a stop; otherwise the description stands
    // alone.
    std::string text = DescribeRead(read);
    if (read.stop)
        text += " (converter result " + std::to_string(read.stop->code) + ")";
    return text;
}

// Builds the document in stages: the path and read state are there for any file, the reason when
// it is not whole, and the counts and header fields when a header was read. A script must
// therefore expect the last two to be missing.
Json InfoJson(const RecordingSummary& s) {
    Json item;
    AddFile(item, s.path);
    AddRead(item, s.read);
    if (!s.read.Whole())
        item["reason"] = DescribeRead(s.read);
    if (!s.header)
        return item;
    AddCounts(item, s);
    Json header = Json::object();
    for (const HeaderField& field : HeaderFields(*s.header)) {
        // Below 9e15, which is under 2 to the power 53, a double holds whole numbers exactly and
        // the cast to int64 cannot overflow. So 12.0 is written as 12, while 0.5, NaN and
        // infinities stay doubles.
        switch (field.kind) {
        case HeaderField::Kind::Number:
            // Whole numbers (series, chainage, counts) without a ".0".
            if (std::trunc(field.number) == field.number && std::fabs(field.number) < 9e15)
                header[field.name] = static_cast<std::int64_t>(field.number);
            else
                header[field.name] = field.number;
            break;
        case HeaderField::Kind::Version:
        case HeaderField::Kind::Time:
            header[field.name] = field.text;
            break;
        case HeaderField::Kind::Text:
            // Free text goes through ExportText here as in the table, so both outputs start from
            // the same form.
            header[field.name] = ExportText(field.text);
            break;
        }
    }
    item["header"] = std::move(header);
    return item;
}

void PrintTable(const RecordingSummary& s) {
    Line("File", TerminalText(s.path));
    Line("Size (bytes)", s.read.fileSize);
    Line("State", StateText(s.read));
    // Without a header there are no counts or fields to show, so the table ends at the state.
    if (!s.header)
        return;
    Line("Data points", s.dataPoints);
    Line("Cycles", s.cycles);
    Line("Waveform bursts", s.waveBursts);
    Line("Waveform points", s.wavePoints);
    Line("GPS fixes", s.gpsFixes);
    Line("First time stamp (UTC)", s.firstTime ? IsoUtc(*s.firstTime) : "-");
    Line("Last time stamp (UTC)", s.lastTime ? IsoUtc(*s.lastTime) : "-");
    Line("Duration", DurationText(s.Duration()));
    std::printf("\nHeader\n");
    // Continuation lines are indented by 42: two leading spaces, 38 for the name, one space and
    // the opening quote.
    for (const HeaderField& field : HeaderFields(*s.header)) {
        // A note may hold line breaks, which line up, but nothing that drives the terminal.
        const std::string value =
            field.kind == HeaderField::Kind::Text
                ? "\"" + Indented(TerminalText(ExportText(field.text), LineBreaks::Keep), 42) + "\""
                : field.text;
        std::printf("  %-38s %s\n", field.name.c_str(), value.c_str());
    }
}

} // namespace

int RunInfo(const Arguments& arguments) {
    bool json = false;
    OptionParser parser("info", "FILE [--json]",
                        "Prints what a data file or stored copy holds: its size, whether it reads whole\n"
                        "or where it is damaged, the counts of its records, its time span and every\n"
                        "header field. Nothing is written.");
    parser.Flag("--json", json, "print one JSON document instead of text");
    parser.Notes("A file that does not read whole is also reported on standard error.\n"
                 "Exit status: 0 the file reads whole, 1 damaged or unreadable, 2 usage error.");
    std::vector<std::string> files;
    if (auto status = parser.Parse(arguments, files))
        return *status;
    if (files.size() != 1)
        return parser.UsageError(files.empty() ? "no data file given" : "give one data file");

    const RecordingSummary s = SummarizeRecording(files[0]);
    if (json)
        std::printf("%s\n", JsonText(InfoJson(s)).c_str());
    else
        PrintTable(s);
    // The problem goes to standard error in both modes, so with --json standard output still holds
    // one document alone.
    if (!s.read.Whole())
        PrintDiagnostic(EscapeControls(s.path) + ": " + DescribeRead(s.read));
    // Success needs a header as well as a whole read.
    return s.read.Whole() && s.header ? kExitOk : kExitFailed;
}

} // namespace kelsit::cli
