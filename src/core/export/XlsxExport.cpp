// The workbook export: sheets Header, Cycles, Waveform and GPS, with times as
// real date cells (UTC) and every measurement as a number, written through
// libxlsxwriter's constant-memory mode so that memory stays flat however long
// the recording.

#include "base/IsoTime.h"
#include "base/NumericLocale.h"
#include "base/TimeConversions.h"
#include "export/ExportFile.h"
#include "export/ExportText.h"
#include "export/ExportWriters.h"
#include "recording/HeaderFields.h"

#include "survey/Chainage.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace kelsit {
namespace {

// A date cell holds a plain number, and this format is what makes it look like a time: noon on
// 2024-05-01 is stored as 45413.5.
constexpr const char* kDateFormat = "yyyy-mm-dd hh:mm:ss.000";
// Above this source size the sheets' XML may pass 4 GB inside the zip container.
constexpr std::uint64_t kZip64SourceSize = 256ull * 1024 * 1024;
// Excel's dates: serial 1 is 1900-01-01, 2958465 is 9999-12-31; outside them a
// date cell shows #VALUE!.
constexpr double kFirstExcelDate = 1.0;
// An exclusive end, one past the last day's serial, so that times during 9999-12-31, such as
// 2958465.75, still count as dates.
constexpr double kEndOfExcelDates = 2958466.0;

// Every string goes through XmlText: the library writes it into the sheet's
// XML as it is.
lxw_error WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::string_view text,
                    lxw_format* format) {
    return worksheet_write_string(sheet, row, column, XmlText(text).c_str(), format);
}

// A date cell, or ISO 8601 text for a time outside Excel's dates.
lxw_error WriteTime(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::uint64_t time,
                    lxw_format* dateFormat) {
    const double serial = ToExcelDate(time);
    // Midnight on 1900-01-01 is exactly 1.0 and becomes a date cell, while 0.5 is written as text.
    // The text gets no format, as a number format has no use there.
    if (serial < kFirstExcelDate || serial >= kEndOfExcelDates)
        return WriteText(sheet, row, column, IsoUtc(time), nullptr);
    return worksheet_write_number(sheet, row, column, serial, dateFormat);
}

// The workbook owns these formats and frees them when it is closed, so the pointers must not be
// used after workbook_close.
struct Formats {
    lxw_format* bold = nullptr;
    lxw_format* date = nullptr;
    lxw_format* volts = nullptr;
    lxw_format* degrees = nullptr;
    lxw_format* metres = nullptr;
};

// A table that continues on "Name (2)", "Name (3)", ... when a sheet is full.
class SheetSeries {
  public:
    // The first sheet is added right here, even if no row ever follows, so the order in which
    // series are constructed is the order of the workbook's tabs. The labels are kept as views,
    // since later sheets repeat them, and their text must live as long as the series; string
    // literals do.
    SheetSeries(lxw_workbook* book, const Formats& formats, std::string name,
                std::initializer_list<std::pair<std::string_view, double>> columns)
        : m_book(book), m_formats(formats), m_name(std::move(name)), m_columns(columns) {
        AddSheet();
    }

    // The next data row's sheet and row number.
    lxw_worksheet* NextRow(lxw_row_t& row) {
        // Rows count from 0 and LXW_ROW_MAX is 1048576, so the last usable row is 1048575. With
        // the labels in row 0, a sheet takes 1048575 data rows before the next one is started.
        if (m_row >= LXW_ROW_MAX)
            AddSheet();
        // Row numbers only go up within a sheet. Constant-memory mode depends on this, because the
        // library writes a row out once a later one is begun and cannot go back to it.
        row = m_row++;
        return m_sheet;
    }

  private:
    // Starts the next sheet of the series with the same widths and labels and points NextRow at
    // the row below them. The first part has the plain name, the second is "Cycles (2)" for the
    // Cycles series.
    void AddSheet() {
        ++m_part;
        const std::string name = m_part == 1 ? m_name : m_name + " (" + std::to_string(m_part) + ")";
        m_sheet = workbook_add_worksheet(m_book, name.c_str());
        lxw_col_t column = 0;
        for (const auto& [label, width] : m_columns) {
            worksheet_set_column(m_sheet, column, column, width, nullptr);
            WriteText(m_sheet, 0, column++, label, m_formats.bold);
        }
        // Keeps the label row in view while the data scrolls.
        worksheet_freeze_panes(m_sheet, 1, 0);
        m_row = 1;
    }

    lxw_workbook* m_book;
    const Formats& m_formats;
    std::string m_name;
    std::vector<std::pair<std::string_view, double>> m_columns;
    lxw_worksheet* m_sheet = nullptr;
    lxw_row_t m_row = 0;
    int m_part = 0;
};

// Writes each record delivered by ReadRecording as one row of its series. The column numbers in
// the methods must match the order of the labels given in the constructor. A failed cell does not
// stop the read; it sets a flag that WriteXlsx looks at when the workbook has been closed.
class XlsxWriter final : public RecordingVisitor {
  public:
    XlsxWriter(lxw_workbook* book, const Formats& formats, const std::string& source,
               std::shared_ptr<const survey::RecordingPlan> plan)
        : m_formats(formats), m_chainage(source, std::move(plan)), m_cycles(book, formats, "Cycles",
                                                                            {{"Time (UTC)", 24},
                                                                             {"On DC (V)", 11},
                                                                             {"Off DC (V)", 11},
                                                                             {"On AC (V)", 11},
                                                                             {"Off AC (V)", 11},
                                                                             {"Chainage (m)", 13}}),
          m_waveform(book, formats, "Waveform",
                     {{"Burst", 8}, {"Time (UTC)", 24}, {"AC (V)", 10}, {"DC (V)", 10}}),
          m_gps(book, formats, "GPS",
                {{"Time (UTC)", 24},
                 {"Latitude (deg)", 14},
                 {"Longitude (deg)", 15},
                 {"Altitude (m)", 12},
                 {"Sats Visible", 12},
                 {"Sats In Solution", 16},
                 {"Solution Valid", 14}}) {}

    void OnCycle(const CycleSample& cycle) override {
        lxw_row_t row = 0;
        lxw_worksheet* sheet = m_cycles.NextRow(row);
        Date(sheet, row, 0, cycle.time);
        Number(sheet, row, 1, cycle.onDc, m_formats.volts);
        Number(sheet, row, 2, cycle.offDc, m_formats.volts);
        Number(sheet, row, 3, cycle.onAc, m_formats.volts);
        Number(sheet, row, 4, cycle.offAc, m_formats.volts);
        // Without a chainage the cell is left unwritten, so it is empty instead of showing a zero
        // that would read as a real place.
        if (const std::optional<double> chainage = m_chainage.At(cycle.time))
            Number(sheet, row, 5, *chainage, m_formats.metres);
    }
    void OnWavePoint(const WaveSample& sample) override {
        lxw_row_t row = 0;
        lxw_worksheet* sheet = m_waveform.NextRow(row);
        Number(sheet, row, 0, static_cast<double>(sample.burst), nullptr);
        Date(sheet, row, 1, sample.time);
        Number(sheet, row, 2, sample.ac, m_formats.volts);
        Number(sheet, row, 3, sample.dc, m_formats.volts);
    }
    void OnGpsFix(const GpsFix& fix) override {
        lxw_row_t row = 0;
        lxw_worksheet* sheet = m_gps.NextRow(row);
        Date(sheet, row, 0, fix.time);
        Number(sheet, row, 1, fix.latitude, m_formats.degrees);
        Number(sheet, row, 2, fix.longitude, m_formats.degrees);
        Number(sheet, row, 3, fix.altitude, nullptr);
        Number(sheet, row, 4, fix.satsVisible, nullptr);
        Number(sheet, row, 5, fix.satsInSolution, nullptr);
        Number(sheet, row, 6, fix.solutionValid, nullptr);
    }

    bool Failed() const { return m_failed; }

  private:
    // The flag is only ever set, so one failure among millions of cells is still seen at the end.
    void Date(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::uint64_t time) {
        if (WriteTime(sheet, row, column, time, m_formats.date) != LXW_NO_ERROR)
            m_failed = true;
    }
    void Number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, double value, lxw_format* format) {
        if (worksheet_write_number(sheet, row, column, value, format) != LXW_NO_ERROR)
            m_failed = true;
    }

    const Formats& m_formats;
    survey::ChainageCursor m_chainage;
    // Members are initialised in the order of declaration, so the order of these three fixes the
    // order of their first sheets: Cycles, Waveform, GPS.
    SheetSeries m_cycles;
    SheetSeries m_waveform;
    SheetSeries m_gps;
    bool m_failed = false;
};

// Filled last although its tab is first, because the damage note needs the result of the read.
// That works in constant-memory mode since the limit to ascending rows applies to each sheet on
// its own.
void WriteHeaderSheet(lxw_worksheet* sheet, const Formats& formats, const HeaderRecord& header,
                      const RecordingRead& read) {
    worksheet_set_column(sheet, 0, 0, 40, nullptr);
    worksheet_set_column(sheet, 1, 1, 30, nullptr);
    WriteText(sheet, 0, 0, "Field", formats.bold);
    WriteText(sheet, 0, 1, "Value", formats.bold);
    lxw_row_t row = 1;
    for (const HeaderField& field : HeaderFields(header)) {
        WriteText(sheet, row, 0, field.name, nullptr);
        switch (field.kind) {
        case HeaderField::Kind::Number:
            worksheet_write_number(sheet, row, 1, field.number, nullptr);
            break;
        case HeaderField::Kind::Version:
            // A number in General format would show 1.10 as 1.1.
            WriteText(sheet, row, 1, field.text, nullptr);
            break;
        case HeaderField::Kind::Time:
            WriteTime(sheet, row, 1, field.time, formats.date);
            break;
        case HeaderField::Kind::Text:
            WriteText(sheet, row, 1, ExportText(field.text), nullptr);
            break;
        }
        ++row;
    }
    // The note goes in the first row after the fields, where the loop left the counter.
    if (const std::string note = DamageNote(read); !note.empty()) {
        WriteText(sheet, row, 0, "Damaged", formats.bold);
        WriteText(sheet, row, 1, note, nullptr);
    }
}

// Called once for each workbook, and the formats are shared by all cells that need them. Making
// one per cell would grow memory with the recording. The number formats only change what is shown;
// the cell keeps its full value.
Formats MakeFormats(lxw_workbook* book) {
    Formats formats;
    formats.bold = workbook_add_format(book);
    format_set_bold(formats.bold);
    formats.date = workbook_add_format(book);
    format_set_num_format(formats.date, kDateFormat);
    formats.volts = workbook_add_format(book);
    format_set_num_format(formats.volts, "0.000");
    formats.degrees = workbook_add_format(book);
    format_set_num_format(formats.degrees, "0.0000000");
    formats.metres = workbook_add_format(book);
    format_set_num_format(formats.metres, "0.0");
    return formats;
}

} // namespace

WriterResult WriteXlsx(const ExportJob& job) {
    // The library prints every number with printf: "-1,2" in a decimal-comma locale.
    const ThreadCNumbers cNumbers;
    WriterResult result;
    ExportFile file;
    const std::string path = job.base + ".xlsx";
    // Set before anything can fail, so each early return already names the file; it is cleared
    // only on success.
    result.failedFile = path;
    if (!file.Create(path)) {
        result.ok = false;
        return result;
    }
    file.Out().Close(); // the library opens the temporary file itself
    // Its row files go next to the export, not into a /tmp that may be memory.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name has no parent: "survey.xlsx" gives an empty path, and the current folder is then
    // named explicitly.
    if (folder.empty())
        folder = ".";
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    // Decided from the size of the source, as the sheets' size is not known until they are
    // written. A recording of 300 MiB turns it on, one of exactly 256 MiB does not.
    options.use_zip64 = job.summary.read.fileSize > kZip64SourceSize ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(file.TemporaryPath().c_str(), &options);
    if (!book) {
        result.ok = false;
        return result;
    }
    const Formats formats = MakeFormats(book);
    // Added before the writer is constructed, since its series add their own sheets at once and
    // would otherwise come first.
    lxw_worksheet* headerSheet = workbook_add_worksheet(book, "Header");
    XlsxWriter writer(book, formats, job.source, job.plan);
    result.read = ReadRecording(job.source, writer);
    WriteHeaderSheet(headerSheet, formats, *job.summary.header, *result.read);
    // Closing writes the workbook and frees it, so it must happen even when a cell has failed, and
    // is therefore not part of the condition below. From here on the sheet and format pointers are
    // dead, and only the writer's flag may be read.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    // Finish comes last in the chain, so it is reached only when the library has written a whole
    // workbook with no failed cell.
    if (!closed || writer.Failed() || !file.Finish()) {
        result.ok = false;
        return result;
    }
    result.failedFile.clear();
    result.files.push_back(path);
    return result;
}

} // namespace kelsit
