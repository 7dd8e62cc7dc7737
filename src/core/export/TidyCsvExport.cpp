// Tidy CSV (RFC 4180): one label line and one record per line in each of four
// tables, CRLF line ends, quotes only where a field needs them, UTC times with
// milliseconds (ISO 8601, or as spreadsheets read dates). A decimal comma and
// another delimiter suit spreadsheets set to a comma locale.

#include "base/IsoTime.h"
#include "base/NumberFormat.h"
#include "export/ExportFile.h"
#include "export/ExportText.h"
#include "export/ExportWriters.h"
#include "recording/HeaderFields.h"

#include "survey/Chainage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelsit {
namespace {

// Each data row is formatted by raw pointer inside one reservation of this size, and the
// formatters are given no end to check against. The fields, separators and CRLF of the widest row
// must therefore fit in it together, which matters when a column is added.
constexpr std::size_t kMaxLine = 512;

// One output file with two ways of writing to it: Text, Delimiter and Newline append strings of
// any length, while Begin and End enclose a row formatted in place. Neither way puts in separators
// by itself, so the caller writes one between fields.
class CsvTable {
  public:
    CsvTable(std::string suffix, const ExportOptions& options)
        : m_suffix(std::move(suffix)), m_delimiter(options.delimiter), m_decimalComma(options.decimalComma),
          m_times(options.csvTimes) {}

    bool Create(const std::string& base) { return m_file.Create(base + m_suffix); }
    ExportFile& File() { return m_file; }
    bool Failed() { return m_file.Out().Failed(); }

    // Labels go through Text like other strings, so a label that happens to contain the chosen
    // delimiter is quoted and the column count holds.
    void Labels(std::initializer_list<std::string_view> labels) {
        bool first = true;
        for (std::string_view label : labels) {
            if (!first)
                m_file.Out().Append(std::string_view(&m_delimiter, 1));
            Text(label);
            first = false;
        }
        m_file.Out().Append("\r\n");
    }

    // A text field, quoted when it holds the delimiter, a quote or a line end.
    void Text(std::string_view text) {
        // The test uses the table's own delimiter: with a semicolon, a,b stays bare and a;b is
        // quoted.
        const bool quote =
            text.find_first_of(std::string{m_delimiter, '"', '\r', '\n'}) != std::string_view::npos;
        if (!quote) {
            m_file.Out().Append(text);
            return;
        }
        std::string field = "\"";
        // A quote inside the field is doubled, so 5" pipe is written as "5"" pipe".
        for (const char c : text) {
            if (c == '"')
                field += '"';
            field += c;
        }
        field += '"';
        m_file.Out().Append(field);
    }

    // A row of numbers and times: the caller fills the line between Begin and End.
    char* Begin() { return m_file.Out().Reserve(kMaxLine); }
    char* Separator(char* p) {
        *p++ = m_delimiter;
        return p;
    }
    // The value is an integer count of the last decimal place: -850 with 3 decimals gives -0.850,
    // or -0,850 with a decimal comma. Only the characters written here are searched for a dot, so
    // earlier fields of the row stay as they are.
    char* Scaled(char* p, std::int64_t value, int decimals) {
        char* start = p;
        p = FormatScaled(p, value, decimals);
        if (m_decimalComma) {
            for (char* c = start; c != p; ++c)
                if (*c == '.')
                    *c = ',';
        }
        return p;
    }
    // Room for kMaxIsoTimeText.
    char* Time(char* p, std::uint64_t time) const {
        char* const start = p;
        p = FormatIsoUtc(p, time);
        if (m_times == CsvTimeStyle::Spreadsheet) {
            // Spreadsheets keep "...T...Z" as text, in every locale.
            std::replace(start, p, 'T', ' ');
            // Stepping back over the Z is enough to drop it, as the next write starts at the
            // returned pointer. The first test keeps p[-1] inside the buffer should the formatter
            // write nothing.
            if (p != start && p[-1] == 'Z')
                --p;
        }
        return p;
    }
    // The string is built from the start of the buffer to the end that Time returns, so no
    // terminator is needed.
    std::string TimeText(std::uint64_t time) const {
        char text[kMaxIsoTimeText];
        return std::string(text, Time(text, time));
    }
    // Uses two more bytes of the room reserved by Begin, then commits the row up to its end. The
    // pointer must descend from the latest Begin on this same table.
    void End(char* p) {
        *p++ = '\r';
        *p++ = '\n';
        m_file.Out().Commit(p);
    }

    void Newline() { m_file.Out().Append("\r\n"); }
    void Delimiter() { m_file.Out().Append(std::string_view(&m_delimiter, 1)); }
    // The appending counterpart of Scaled's comma rule, for numbers that are already text: 1.10
    // becomes 1,10. The result still has to pass through Text, which quotes it if the delimiter is
    // a comma too.
    std::string Number(std::string text) const {
        if (m_decimalComma)
            for (char& c : text)
                if (c == '.')
                    c = ',';
        return text;
    }

  private:
    std::string m_suffix;
    ExportFile m_file;
    char m_delimiter;
    bool m_decimalComma;
    CsvTimeStyle m_times;
};

// Turns each record that ReadRecording delivers into one row of the matching table, without
// keeping any records. The field order in each method must match the labels set in WriteTidyCsv,
// and the tables are held by reference, so they must outlive the writer.
class TidyCsvWriter final : public RecordingVisitor {
  public:
    TidyCsvWriter(CsvTable& cycles, CsvTable& waveform, CsvTable& gps, const std::string& source,
                  std::shared_ptr<const survey::RecordingPlan> plan)
        : m_cycles(cycles), m_waveform(waveform), m_gps(gps), m_chainage(source, std::move(plan)) {}

    void OnCycle(const CycleSample& cycle) override {
        char* p = m_cycles.Begin();
        p = m_cycles.Time(p, cycle.time);
        p = Volts(m_cycles, m_cycles.Separator(p), cycle.on.dc);
        p = Volts(m_cycles, m_cycles.Separator(p), cycle.off.dc);
        p = Volts(m_cycles, m_cycles.Separator(p), cycle.on.ac);
        p = Volts(m_cycles, m_cycles.Separator(p), cycle.off.ac);
        // Written before the chainage is known to exist, so a cycle without one ends in an empty
        // sixth field and the row keeps its six columns.
        p = m_cycles.Separator(p);
        if (const std::optional<double> chainage = m_chainage.At(cycle.time))
            p = m_cycles.Scaled(p, std::llround(*chainage * 10), 1);
        m_cycles.End(p);
    }
    void OnWavePoint(const WaveSample& sample) override {
        char* p = m_waveform.Begin();
        p = FormatUnsigned(p, sample.burst);
        p = m_waveform.Time(m_waveform.Separator(p), sample.time);
        p = Volts(m_waveform, m_waveform.Separator(p), sample.record.ac);
        p = Volts(m_waveform, m_waveform.Separator(p), sample.record.dc);
        m_waveform.End(p);
    }
    void OnGpsFix(const GpsFix& fix) override {
        char* p = m_gps.Begin();
        p = m_gps.Time(p, fix.time);
        // Positions are stored as integers in units of 0.0000001 degree, so 521234567 prints as
        // 52.1234567 with no floating-point step.
        p = m_gps.Scaled(m_gps.Separator(p), fix.record.latitude, 7);
        p = m_gps.Scaled(m_gps.Separator(p), fix.record.longitude, 7);
        p = FormatUnsigned(m_gps.Separator(p), fix.record.altitude);
        p = FormatUnsigned(m_gps.Separator(p), fix.satsVisible);
        p = FormatUnsigned(m_gps.Separator(p), fix.satsInSolution);
        p = FormatUnsigned(m_gps.Separator(p), fix.solutionValid);
        m_gps.End(p);
    }

  private:
    static char* Volts(CsvTable& table, char* p, std::int32_t millivolts) {
        return table.Scaled(p, millivolts, 3);
    }

    CsvTable& m_cycles;
    CsvTable& m_waveform;
    CsvTable& m_gps;
    survey::ChainageCursor m_chainage;
};

// Runs after the recording has been read, because the closing row depends on how that read went.
// The summary's header must be present, as it is dereferenced unchecked.
void WriteHeaderTable(CsvTable& table, const ExportJob& job, const RecordingRead& read) {
    table.Labels({"Field", "Value"});
    for (const HeaderField& field : HeaderFields(*job.summary.header)) {
        table.Text(field.name);
        table.Delimiter();
        switch (field.kind) {
        case HeaderField::Kind::Number:
        case HeaderField::Kind::Version:
            table.Text(table.Number(field.text));
            break;
        case HeaderField::Kind::Time:
            table.Text(table.TimeText(field.time));
            break;
        case HeaderField::Kind::Text:
            table.Text(ExportText(field.text));
            break;
        }
        table.Newline();
    }
    // The row exists only when there is something to report, so readers of the table cannot count
    // on finding it.
    if (const std::string note = DamageNote(read); !note.empty()) {
        table.Text("Damaged");
        table.Delimiter();
        table.Text(note);
        table.Newline();
    }
}

} // namespace

WriterResult WriteTidyCsv(const ExportJob& job) {
    const std::vector<std::string> suffixes = ExportSuffixes(ExportFormat::Csv);
    const ExportOptions& o = job.options;
    // The suffixes are taken by position and must come in the order header, cycles, waveform, GPS,
    // as the references below give each table its role by index.
    std::array<CsvTable, 4> tables{CsvTable(suffixes[0], o), CsvTable(suffixes[1], o),
                                   CsvTable(suffixes[2], o), CsvTable(suffixes[3], o)};
    CsvTable& header = tables[0];
    CsvTable& cycles = tables[1];
    CsvTable& waveform = tables[2];
    CsvTable& gps = tables[3];

    WriterResult result;
    // Every file is opened before the recording is read, so a folder that cannot be written to
    // fails at once, with no read result set.
    for (CsvTable& table : tables) {
        if (!table.Create(job.base)) {
            result.ok = false;
            result.failedFile = table.File().FinalPath();
            return result;
        }
    }
    cycles.Labels({"Time (UTC)", "On DC (V)", "Off DC (V)", "On AC (V)", "Off AC (V)", "Chainage (m)"});
    waveform.Labels({"Burst", "Time (UTC)", "AC (V)", "DC (V)"});
    gps.Labels({"Time (UTC)", "Latitude (deg)", "Longitude (deg)", "Altitude (m)", "Sats Visible",
                "Sats In Solution", "Solution Valid"});
    TidyCsvWriter writer(cycles, waveform, gps, job.source, job.plan);
    // The label lines must already be written here, since rows are appended behind them during the
    // read.
    result.read = ReadRecording(job.source, writer);
    WriteHeaderTable(header, job, *result.read);

    // All four or none: each is complete on disk before any takes its name.
    for (CsvTable& table : tables) {
        if (!table.File().Complete()) {
            result.ok = false;
            result.failedFile = table.File().FinalPath();
            return result;
        }
    }
    for (CsvTable& table : tables) {
        if (!table.File().Place()) {
            result.ok = false;
            result.failedFile = table.File().FinalPath();
            return result;
        }
        // A path is listed only once its file has been placed under its final name.
        result.files.push_back(table.File().FinalPath());
    }
    return result;
}

} // namespace kelsit
