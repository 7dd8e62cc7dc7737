// kelsit-cli info: the full summary of one data file, every header field by name.

#include "Commands.h"
#include "OptionParser.h"
#include "base/IsoTime.h"
#include "export/ExportText.h"
#include "recording/HeaderFields.h"
#include "recording/RecordingSummary.h"

#include <cstdio>

namespace kelsit::cli {
namespace {

void Line(const char* label, const std::string& value) {
    std::printf("%-26s %s\n", label, value.c_str());
}

void Line(const char* label, std::uint64_t value) {
    Line(label, std::to_string(value));
}

// Later lines of a note that holds line breaks line up under its first.
std::string Indented(const std::string& text, std::size_t width) {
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
    std::string text = DescribeRead(read);
    if (read.stop)
        text += " (converter result " + std::to_string(read.stop->code) + ")";
    return text;
}

} // namespace

int RunInfo(const Arguments& arguments) {
    OptionParser parser("info", "FILE",
                        "Prints what a data file or stored copy holds: its size, whether it reads whole\n"
                        "or where it is damaged, the counts of its records, its time span and every\n"
                        "header field. Nothing is written.");
    parser.Notes("Exit status: 0 the file reads whole, 1 damaged or unreadable, 2 usage error.");
    std::vector<std::string> files;
    if (auto status = parser.Parse(arguments, files))
        return *status;
    if (files.size() != 1)
        return parser.UsageError(files.empty() ? "no data file given" : "give one data file");

    const RecordingSummary s = SummarizeRecording(files[0]);
    Line("File", s.path);
    Line("Size (bytes)", s.read.fileSize);
    Line("State", StateText(s.read));
    if (!s.header)
        return kExitFailed;
    Line("Data points", s.dataPoints);
    Line("Cycles", s.cycles);
    Line("Waveform bursts", s.waveBursts);
    Line("Waveform points", s.wavePoints);
    Line("GPS fixes", s.gpsFixes);
    Line("First time stamp (UTC)", s.firstTime ? IsoUtc(*s.firstTime) : "-");
    Line("Last time stamp (UTC)", s.lastTime ? IsoUtc(*s.lastTime) : "-");
    Line("Duration", DurationText(s.Duration()));
    std::printf("\nHeader\n");
    for (const HeaderField& field : HeaderFields(*s.header)) {
        const std::string value = field.kind == HeaderField::Kind::Text
                                      ? "\"" + Indented(ExportText(field.text), 42) + "\""
                                      : field.text;
        std::printf("  %-38s %s\n", field.name.c_str(), value.c_str());
    }
    return s.read.Whole() ? kExitOk : kExitFailed;
}

} // namespace kelsit::cli
