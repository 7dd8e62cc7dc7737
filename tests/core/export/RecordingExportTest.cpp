/*
 * Exports small built recordings to tidy CSV, XLSX, KML and GPX and checks what lands in the
 * destination folder. A test builds a data file, exports it, then reads the result with a reader
 * independent of the exporter: literal text, a strict CSV parser, libxml2 or a dump of workbook
 * cells. Other tests look at the folder itself: which files are replaced, kept or removed when a
 * disk fills, a link is in the way or an export is killed. Size limits and kills happen in child
 * processes, so that the test process survives them unchanged.
 */
#include "export/RecordingExport.h"
#include "ChildProcess.h"
#include "DataFileFixtures.h"
#include "TempDir.h"
#include "WorkbookCells.h"
#include "export/ExportFile.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

// A stored copy's name: the exports take their stem from it, whatever the time zone.
const std::string kStem = "0000042_001500_20140419_145607";

// RFC 4180, strictly: CRLF after every record, quotes only around whole fields,
// quotes inside doubled, no bare quote, CR or LF outside quotes.
std::optional<std::vector<std::vector<std::string>>> ParseRfc4180(const std::string& text, char delimiter) {
    // Reads one field per turn of the outer loop; the character after the field decides whether
    // the record goes on or ends. Empty text gives an empty list, which is a success, while a
    // broken rule gives no value at all.
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        field.clear();
        if (text[i] == '"') {
            ++i;
            for (;;) {
                // The text ended inside an open quote.
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '"') {
                    // Two quotes in a row are one literal quote and the field goes on; a single
                    // quote closes it. The bounds check comes first because the closing quote may
                    // be the last character.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            // Stops at the delimiter or at a CR, and the check further down decides whether that
            // CR begins a proper line end. A field may be empty, as the chainage is in a row
            // ending with the delimiter and CRLF.
            while (i < text.size() && text[i] != delimiter && text[i] != '\r') {
                if (text[i] == '"' || text[i] == '\n')
                    return std::nullopt;
                field += text[i++];
            }
        }
        record.push_back(field);
        if (i < text.size() && text[i] == delimiter) {
            ++i;
            continue;
        }
        // Also rejects anything between a closing quote and the delimiter, and a last field with
        // no line end: at the end of the text the compared piece is empty and so differs from
        // CRLF.
        if (text.compare(i, 2, "\r\n") != 0)
            return std::nullopt;
        i += 2;
        // All records must be as wide as the first, so a value that split in two at an unquoted
        // delimiter is caught here.
        if (!records.empty() && record.size() != records.front().size())
            return std::nullopt;
        records.push_back(std::move(record));
        // A moved-from vector holds unspecified contents, so it is emptied before the next record.
        record.clear();
    }
    return records;
}

// Keeps the recording and its exports in two separate folders, so that a listing of the
// destination shows what the exporter made and nothing of the source. Both folders are new for
// each test. Sources are named after kStem unless a test says otherwise, which is what lets Out()
// predict the export names.
class RecordingExportTest : public ::testing::Test {
  protected:
    std::string WriteSource(const DataFileBuilder& builder, const std::string& name = kStem + ".RKM") {
        const std::string path = m_source.Prefix() + name;
        EXPECT_TRUE(builder.WriteFile(path));
        return path;
    }
    std::string Out(const std::string& suffix) const { return m_dest.Prefix() + kStem + suffix; }

    TempDir m_source;
    TempDir m_dest;
};

// Runs an export in a child process whose files may not grow past limit bytes,
// as a disk that fills up; gives the outcome, or nothing when the child failed.
std::optional<ExportOutcome> ExportWithSizeLimit(const std::string& source, const std::string& prefix,
                                                 const ExportOptions& options, rlim_t limit) {
    // The limit belongs to a process, so it is set in a child and the test's own files stay
    // unaffected. The outcome travels back as the child's exit status, and the cast below turns it
    // into an ExportOutcome again; a child that ended without an exit status gives nothing.
    const ChildEnd end =
        RunInChild([&] { return static_cast<int>(ExportRecording(source, prefix, options).outcome); },
                   FileSizeLimit(limit));
    if (!end.exitStatus)
        return std::nullopt;
    return static_cast<ExportOutcome>(*end.exitStatus);
}

using XmlDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

XmlDocument ParseXml(const std::string& path) {
    // Null when the text is not well formed, so callers assert on the result before using it. The
    // document owns its nodes: the node pointers the helpers below hand out are valid only while
    // the returned XmlDocument lives. Network access is off, and blank text between elements is
    // dropped.
    return XmlDocument(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS), xmlFreeDoc);
}

std::string Name(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

std::string Namespace(const xmlNode* node) {
    return node->ns ? reinterpret_cast<const char*>(node->ns->href) : "";
}

// Direct child elements in document order, without text and comments; an empty name takes them
// all. The node itself must not be null, and that holds for Child and ChildNames too, which rest
// on this.
std::vector<xmlNode*> Children(const xmlNode* node, const std::string& name = "") {
    std::vector<xmlNode*> found;
    for (xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (name.empty() || Name(child) == name))
            found.push_back(child);
    return found;
}

xmlNode* Child(const xmlNode* node, const std::string& name) {
    const std::vector<xmlNode*> found = Children(node, name);
    // Null when there is no such child. A test that goes on to look inside the result needs it to
    // exist, whereas Content accepts the null.
    return found.empty() ? nullptr : found.front();
}

std::string Content(const xmlNode* node) {
    // A missing element reads as a marker, so that it cannot be mistaken for one that is present
    // but empty.
    if (!node)
        return "<missing>";
    // The library returns a new string holding the text of the node and all below it, with
    // entities decoded. It is copied and then released with the library's own xmlFree.
    xmlChar* text = xmlNodeGetContent(node);
    std::string content = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return content;
}

std::string Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    // An absent attribute gives the same marker as an absent element, while an attribute with an
    // empty value gives an empty string.
    std::string text = value ? reinterpret_cast<const char*>(value) : "<missing>";
    xmlFree(value);
    return text;
}

std::vector<std::string> ChildNames(const xmlNode* node) {
    std::vector<std::string> names;
    for (const xmlNode* child : Children(node))
        names.push_back(Name(child));
    return names;
}

// Off-first: cycle (off -900, on -1200) near the first fix, cycle (off -800,
// on -1100) near the second; a third fix lies off the map.
DataFileBuilder MapRecording() {
    HeaderRecord header = SampleHeader();
    // With the flag cleared the first reading of each pair is the Off one. The readings below are
    // time, AC and DC in millivolts: {451234500000, 5, -900} is Off at 14:55:00.000 with 0.005 V
    // AC and -0.900 V DC.
    header.HeaderFlags &= ~kFlagCycleOnFirst;
    SetNotes(header, "Fence <gate> & \"yard\"");
    DataFileBuilder b;
    b.Add(header);
    b.Add(DataPointRecord{451234500000, 5, -900}).Add(DataPointRecord{451234500800, 6, -1200});
    b.Add(GpsPointRecord{451234500100, 523456789, -14567890, 118, 11, 9, 1});
    // At 14:55:09.000 this fix is 1 s before the second cycle and 8.2 s after the last reading of
    // the first, so the second cycle is the nearest.
    b.Add(GpsPointRecord{451234509000, 523457789, -14566890, 119, 10, 8, 1});
    b.Add(DataPointRecord{451234510000, 7, -800}).Add(DataPointRecord{451234510800, 8, -1100});
    // Latitude 950000000 is 95 degrees, beyond the pole, so the map exports must leave this fix
    // out.
    b.Add(GpsPointRecord{451234520000, 950000000, 0, 0, 0, 0, 0});
    return b;
}

} // namespace

TEST_F(RecordingExportTest, TidyCsvTablesAreStrictRfc4180WithLiteralRows) {
    const std::string source = WriteSource(SmallRecording());
    const ExportResult result = ExportRecording(source, m_dest.Prefix(), {});
    EXPECT_EQ(result.outcome, ExportOutcome::Written);
    // The order of the list is part of the check: header, cycles, waveform, GPS.
    EXPECT_EQ(result.files, (std::vector<std::string>{Out("_tidy_header.csv"), Out("_tidy_cycles.csv"),
                                                      Out("_tidy_waveform.csv"), Out("_tidy_gps.csv")}));
    EXPECT_EQ(ListFolder(m_dest.Path()).size(), 4u); // no temporary file left

    EXPECT_EQ(ReadText(Out("_tidy_cycles.csv")),
              "Time (UTC),On DC (V),Off DC (V),On AC (V),Off AC (V),Chainage (m)\r\n"
              "2014-04-19T14:56:07.890Z,-1.200,-0.850,0.012,-0.010,\r\n");
    EXPECT_EQ(ReadText(Out("_tidy_waveform.csv")), "Burst,Time (UTC),AC (V),DC (V)\r\n"
                                                   "1,2014-04-19T14:56:06.500Z,0.025,-1.190\r\n");
    EXPECT_EQ(ReadText(Out("_tidy_gps.csv")),
              "Time (UTC),Latitude (deg),Longitude (deg),Altitude (m),Sats Visible,Sats In Solution,Solution "
              "Valid\r\n"
              "2014-04-19T14:56:08.000Z,52.3456789,-1.4567890,118,11,9,1\r\n");

    const auto header = ParseRfc4180(ReadText(Out("_tidy_header.csv")), ',');
    // Asserted before the fields are used, because the parser gives no value for malformed text.
    ASSERT_TRUE(header);
    std::map<std::string, std::string> fields;
    for (const auto& record : *header)
        fields[record[0]] = record[1];
    EXPECT_EQ((*header)[0], (std::vector<std::string>{"Field", "Value"}));
    // The notes hold a comma, quotes and a line feed, so they survive only if the field was quoted
    // and its quotes doubled; parsing must give back the stored text.
    EXPECT_EQ(fields["Notes"], "Line one, \"quoted\"\nLine two");
    EXPECT_EQ(fields["RKM1 Firmware Version"], "1.11");
    EXPECT_EQ(fields["File Start Date(UTC)"], "2014-04-19T14:56:07.890Z");
    // A whole recording gets no such row; the damaged one further down gets it as the last.
    EXPECT_EQ(fields.count("Damaged"), 0u);
    for (const char* table : {"_tidy_cycles.csv", "_tidy_waveform.csv", "_tidy_gps.csv"})
        EXPECT_TRUE(ParseRfc4180(ReadText(Out(table)), ',')) << table;
}

TEST_F(RecordingExportTest, TidyCsvForACommaLocale) {
    const std::string source = WriteSource(SmallRecording());
    ExportOptions options;
    // Set together, because a comma cannot be both the decimal sign and the delimiter; the
    // delimiter test below expects that pair to be refused.
    options.delimiter = ';';
    options.decimalComma = true;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    EXPECT_EQ(ReadText(Out("_tidy_cycles.csv")),
              "Time (UTC);On DC (V);Off DC (V);On AC (V);Off AC (V);Chainage (m)\r\n"
              "2014-04-19T14:56:07.890Z;-1,200;-0,850;0,012;-0,010;\r\n");
    const std::string gps = ReadText(Out("_tidy_gps.csv"));
    // Skips the label line, so only the values are compared: degrees take the decimal comma, while
    // the counts and the time stay as they were.
    EXPECT_EQ(gps.substr(gps.find("\r\n") + 2),
              "2014-04-19T14:56:08.000Z;52,3456789;-1,4567890;118;11;9;1\r\n");
    const auto header = ParseRfc4180(ReadText(Out("_tidy_header.csv")), ';');
    ASSERT_TRUE(header);
    // Row 3 counts from the label row at 0. Firmware versions take the decimal comma as well.
    EXPECT_EQ((*header)[3], (std::vector<std::string>{"RKM1 Firmware Version", "1,11"}));
}

// Without T and Z, the form spreadsheets take for a date and time in every
// locale, in each table and the header's start date; times stay UTC.
TEST_F(RecordingExportTest, TidyCsvTimesForSpreadsheets) {
    const std::string source = WriteSource(SmallRecording());
    ExportOptions options;
    options.csvTimes = CsvTimeStyle::Spreadsheet;
    options.delimiter = ';';
    options.decimalComma = true;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    EXPECT_EQ(ReadText(Out("_tidy_cycles.csv")),
              "Time (UTC);On DC (V);Off DC (V);On AC (V);Off AC (V);Chainage (m)\r\n"
              "2014-04-19 14:56:07.890;-1,200;-0,850;0,012;-0,010;\r\n");
    EXPECT_EQ(ReadText(Out("_tidy_waveform.csv")), "Burst;Time (UTC);AC (V);DC (V)\r\n"
                                                   "1;2014-04-19 14:56:06.500;0,025;-1,190\r\n");
    const std::string gps = ReadText(Out("_tidy_gps.csv"));
    EXPECT_EQ(gps.substr(gps.find("\r\n") + 2),
              "2014-04-19 14:56:08.000;52,3456789;-1,4567890;118;11;9;1\r\n");
    // Searched with the line ends on both sides, so the row must match as a whole and the time
    // must stand there without quotes.
    EXPECT_NE(ReadText(Out("_tidy_header.csv")).find("\r\nFile Start Date(UTC);2014-04-19 14:56:07.890\r\n"),
              std::string::npos);
    EXPECT_EQ(ParseCsvTimeStyle("iso"), CsvTimeStyle::Iso);
    EXPECT_EQ(ParseCsvTimeStyle("spreadsheet"), CsvTimeStyle::Spreadsheet);
    // Style names are matched with their case, and an unknown one gives no value instead of a
    // default.
    EXPECT_EQ(ParseCsvTimeStyle("ISO"), std::nullopt);
}

TEST_F(RecordingExportTest, DelimitersThatWouldBreakFields) {
    EXPECT_EQ(CheckCsvDelimiter(',', false), "");
    EXPECT_EQ(CheckCsvDelimiter(';', true), "");
    EXPECT_EQ(CheckCsvDelimiter('\t', true), "");
    // Quotes and line feeds are part of the CSV structure, and the rest turn up inside values or
    // labels: -0.850 holds a minus, a point and digits, times hold colons, and labels hold letters
    // and spaces.
    for (char bad : {'"', '\n', '.', '-', ':', '5', 'a', ' '})
        EXPECT_NE(CheckCsvDelimiter(bad, false), "") << bad;
    // Accepted in the first line with decimal points and refused here: -0,850 would look like two
    // fields.
    EXPECT_NE(CheckCsvDelimiter(',', true), "");
}

TEST_F(RecordingExportTest, ADamagedFileExportsWhatCameBeforeAndSaysSo) {
    DataFileBuilder b = SmallRecording();
    // One stray byte after an intact recording. It stands where a record type is expected, and 7
    // is not a known type, so reading stops after the good records.
    b.AddBytes({7});
    const std::string source = WriteSource(b);
    const ExportResult result = ExportRecording(source, m_dest.Prefix(), {});
    EXPECT_EQ(result.outcome, ExportOutcome::WrittenPartly);
    // The offset counts from 0 and is that of the offending type byte itself, here the last byte
    // of the file, hence Size() - 1.
    EXPECT_EQ(result.read.stop->offset, b.Size() - 1);
    // The label line takes 67 bytes and the row 54, line ends included, which makes 121: the
    // damage costs nothing that came before it.
    EXPECT_EQ(ReadText(Out("_tidy_cycles.csv")).size(), 121u); // the labels and the one cycle
    const auto header = ParseRfc4180(ReadText(Out("_tidy_header.csv")), ',');
    ASSERT_TRUE(header);
    // The note is the last row of the header table, so a reader of the exported files alone still
    // learns that they are incomplete, and from which byte on.
    EXPECT_EQ(header->back(),
              (std::vector<std::string>{"Damaged",
                                        "Source file damaged at byte " + std::to_string(b.Size() - 1) +
                                            ": unknown record type 7; only the records before that point "
                                            "are exported."}));
}

TEST_F(RecordingExportTest, NothingIsWrittenForAFileWithoutAHeader) {
    for (ExportFormat format :
         {ExportFormat::Csv, ExportFormat::Xlsx, ExportFormat::Kml, ExportFormat::Gpx}) {
        // The file starts with a data point. Without a header the source counts as unreadable in
        // all four formats, and not even an empty or temporary file may be left in the
        // destination.
        const std::string source = WriteSource(DataFileBuilder().Add(kD1));
        ExportOptions options;
        options.format = format;
        const ExportResult result = ExportRecording(source, m_dest.Prefix(), options);
        EXPECT_EQ(result.outcome, ExportOutcome::SourceUnreadable);
        EXPECT_TRUE(result.files.empty());
        EXPECT_TRUE(ListFolder(m_dest.Path()).empty());
    }
}

TEST_F(RecordingExportTest, NamesComeFromTheStoredCopyOrTheHeader) {
    const HeaderRecord header = SampleHeader();
    constexpr NameStampZone kLocal = NameStampZone::Local;
    EXPECT_EQ(ExportStem("/a/0000042_001500_20140419_145607.RKM", header, kLocal),
              "0000042_001500_20140419_145607");
    // A variant number at the end belongs to the stored name and is kept.
    EXPECT_EQ(ExportStem("/a/0000042_001500_20140419_145607_2.RKM", header, NameStampZone::Utc),
              "0000042_001500_20140419_145607_2");
    // DRVX0001 does not have the form of a stored name, so the stem is built from the header. A
    // local stamp depends on the machine's time zone, so only its beginning and its length are
    // compared; the UTC case at the end is compared in full.
    const std::string fromHeader = ExportStem("/a/DRVX0001.rkm", header, kLocal);
    EXPECT_TRUE(fromHeader.starts_with("0000042_001500_2014041")) << fromHeader;
    EXPECT_EQ(fromHeader.size(), kStem.size());
    // Four parts joined by underscores are not enough to pass as a stored name. Kept as it is, the
    // stem would have 11 characters; built from the header it has 30.
    EXPECT_EQ(ExportStem("/a/notes_1_2_3.RKM", header, kLocal).size(), kStem.size());
    EXPECT_EQ(ExportStem("/a/DRVX0001.rkm", header, NameStampZone::Utc), "0000042_001500_20140419_145607");
}

// The converter's outputs and the data file beside the exports stay as they are;
// an older export of the same name is replaced whole.
TEST_F(RecordingExportTest, ExportsTouchNothingButTheirOwnFiles) {
    const std::string source = WriteSource(SmallRecording());
    const std::vector<std::string> neighbours = {"_GPS.CSV", "_HDR.CSV",       "_RKM.CSV",
                                                 "_WAV.CSV", "_COMPOSITE.CSV", ".RKM"};
    for (const std::string& suffix : neighbours)
        WriteBytes(Out(suffix), {'k', 'e', 'e', 'p'});
    // Stands for an older export. It consists of x alone, so finding the XML declaration at its
    // start below proves that it was replaced.
    WriteBytes(Out(".kml"), std::vector<std::uint8_t>(100000, 'x'));
    for (ExportFormat format :
         {ExportFormat::Csv, ExportFormat::Xlsx, ExportFormat::Kml, ExportFormat::Gpx}) {
        ExportOptions options;
        options.format = format;
        EXPECT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    }
    for (const std::string& suffix : neighbours)
        EXPECT_EQ(ReadText(Out(suffix)), "keep") << suffix;
    EXPECT_EQ(ReadText(Out(".kml")).substr(0, 5), "<?xml");
    EXPECT_EQ(ReadBytes(source), SmallRecording().Bytes());
    // Seven new files for the four formats: four CSV tables and one file each for XLSX, KML and
    // GPX. The older KML was replaced, so it counts once, and a forgotten temporary file would
    // make the number too high.
    EXPECT_EQ(ListFolder(m_dest.Path()).size(), neighbours.size() + 7);
}

TEST_F(RecordingExportTest, AFullDiskIsAFailureAndLeavesNoExport) {
    RecordingOptions recording;
    // Big enough for the exports to outgrow the largest limit below; an export that fits would
    // succeed and the test would fail.
    recording.targetSize = 400 * 1024;
    const std::string source = m_source.Prefix() + kStem + ".RKM";
    ASSERT_TRUE(WriteRecording(source, recording));
    for (ExportFormat format :
         {ExportFormat::Csv, ExportFormat::Xlsx, ExportFormat::Kml, ExportFormat::Gpx}) {
        // At 0 the first byte written fails; at 100 and 5000 some output is already on disk when
        // the writing fails.
        for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{5000}}) {
            SCOPED_TRACE(static_cast<int>(format));
            SCOPED_TRACE(limit);
            TempDir dest;
            ExportOptions options;
            options.format = format;
            EXPECT_EQ(ExportWithSizeLimit(source, dest.Prefix(), options, limit), ExportOutcome::WriteFailed);
            // Nothing at all may be left, neither a temporary file nor a CSV table that was
            // complete before a later one failed.
            EXPECT_EQ(ListFolder(dest.Path()), std::vector<std::string>{});
        }
    }
}

TEST_F(RecordingExportTest, KmlPlacemarksCarryTheNearestCycleAndTheCriterion) {
    const std::string source = WriteSource(MapRecording());
    ExportOptions options;
    options.format = ExportFormat::Kml;
    // Potentials meet the criterion when they are at least as negative: the first cycle's Off of
    // -0.900 V does, the second's -0.800 V does not. The style names below show the result.
    options.criterion = -0.85;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    const XmlDocument doc = ParseXml(Out(".kml"));
    ASSERT_TRUE(doc);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    EXPECT_EQ(Name(root), "kml");
    EXPECT_EQ(Namespace(root), "http://www.opengis.net/kml/2.2");
    const xmlNode* document = Child(root, "Document");
    ASSERT_TRUE(document);
    // The order counts as well as the names, since KML fixes the sequence of a document's
    // children.
    EXPECT_EQ(ChildNames(document),
              (std::vector<std::string>{"name", "description", "Style", "Style", "Style", "Style", "Style",
                                        "Schema", "Placemark", "Folder"}));
    EXPECT_EQ(Content(Child(document, "name")), "0000042 ch 1500 m 2014-04-19T14:56:07.890Z");
    EXPECT_NE(Content(Child(document, "description")).find("Notes: Fence <gate> & \"yard\""),
              std::string::npos);

    const xmlNode* track = Child(document, "Placemark");
    EXPECT_EQ(Content(Child(track, "styleUrl")), "#track");
    // KML puts longitude before latitude, the reverse of the record and of the CSV table. The fix
    // at 95 degrees is missing from the line too.
    EXPECT_EQ(Content(Child(Child(track, "LineString"), "coordinates")),
              "\n-1.4567890,52.3456789,118\n-1.4566890,52.3457789,119\n");

    const std::vector<xmlNode*> placemarks = Children(Child(document, "Folder"), "Placemark");
    ASSERT_EQ(placemarks.size(), 2u); // the fix off the map is left out
    EXPECT_EQ(ChildNames(placemarks[0]), (std::vector<std::string>{"name", "description", "TimeStamp",
                                                                   "styleUrl", "ExtendedData", "Point"}));
    // The time in the name is that of the fix, 14:55:00.100, not that of the cycle 100 ms earlier.
    EXPECT_EQ(Content(Child(placemarks[0], "name")), "0000042 ch 1500.0 m 2014-04-19T14:55:00.100Z");
    EXPECT_EQ(Content(Child(placemarks[0], "styleUrl")), "#meets-criterion");
    EXPECT_EQ(Content(Child(placemarks[1], "styleUrl")), "#misses-criterion");
    EXPECT_EQ(Content(Child(Child(placemarks[1], "Point"), "coordinates")), "-1.4566890,52.3457789,119");
    // The potentials are typed fields of the document's schema: numbers to a GIS tool.
    const xmlNode* schema = Child(document, "Schema");
    ASSERT_TRUE(schema);
    EXPECT_EQ(Attribute(schema, "id"), "cycle");
    std::vector<std::string> fields;
    for (const xmlNode* field : Children(schema))
        fields.push_back(Name(field) + " " + Attribute(field, "type") + " " + Attribute(field, "name") + " " +
                         Content(Child(field, "displayName")));
    // Each entry is the element name, the type, the field name and the display name. SimpleData
    // values refer to these fields by name, so the names here and in the placemark below must
    // agree.
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "SimpleField float on_dc_v On DC (V)", "SimpleField float off_dc_v Off DC (V)",
                          "SimpleField float on_ac_v On AC (V)", "SimpleField float off_ac_v Off AC (V)",
                          "SimpleField string cycle_time Cycle time (UTC)",
                          "SimpleField float chainage_m Chainage (m)"}));
    const xmlNode* extended = Child(placemarks[1], "ExtendedData");
    ASSERT_TRUE(extended);
    ASSERT_TRUE(Child(extended, "SchemaData"));
    // SchemaData must be the only child, so that the values are not given a second time in untyped
    // form.
    EXPECT_EQ(ChildNames(extended), std::vector<std::string>{"SchemaData"});
    EXPECT_EQ(Attribute(Child(extended, "SchemaData"), "schemaUrl"), "#cycle");
    std::vector<std::string> values;
    for (const xmlNode* value : Children(Child(extended, "SchemaData")))
        values.push_back(Name(value) + " " + Attribute(value, "name") + "=" + Content(value));
    // Values of the second cycle, with its first reading's time as the cycle time. The chainage
    // belongs to the fix: from the first, 0.0001 degrees north is 11.1 m and 0.0001 degrees east
    // at this latitude is 6.8 m, together 13.0 m, added to the header's 1500.
    EXPECT_EQ(values, (std::vector<std::string>{"SimpleData on_dc_v=-1.100", "SimpleData off_dc_v=-0.800",
                                                "SimpleData on_ac_v=0.008", "SimpleData off_ac_v=0.007",
                                                "SimpleData cycle_time=2014-04-19T14:55:10.000Z",
                                                "SimpleData chainage_m=1513.0"}));
    // On comes first in the text although this recording stores the Off reading first, so the
    // header flag has been applied.
    EXPECT_NE(Content(Child(placemarks[0], "description")).find("On -1.200 V, Off -0.900 V"),
              std::string::npos);
}

TEST_F(RecordingExportTest, GpxHasWaypointsThenOneTrackInSchemaOrder) {
    const std::string source = WriteSource(MapRecording());
    ExportOptions options;
    options.format = ExportFormat::Gpx;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    const XmlDocument doc = ParseXml(Out(".gpx"));
    ASSERT_TRUE(doc);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    EXPECT_EQ(Name(root), "gpx");
    EXPECT_EQ(Namespace(root), "http://www.topografix.com/GPX/1/1");
    EXPECT_EQ(Attribute(root, "version"), "1.1");
    // Two waypoints for three fixes: the one off the map is left out here as in KML. GPX wants the
    // waypoints before the track.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"metadata", "wpt", "wpt", "trk"}));
    EXPECT_EQ(ChildNames(Child(root, "metadata")), (std::vector<std::string>{"name", "desc", "time"}));
    const std::vector<xmlNode*> waypoints = Children(root, "wpt");
    EXPECT_EQ(ChildNames(waypoints[0]),
              (std::vector<std::string>{"ele", "time", "name", "desc", "sat", "extensions"}));
    // Position is in attributes in GPX, with all seven decimals of the stored value kept.
    EXPECT_EQ(Attribute(waypoints[0], "lat"), "52.3456789");
    EXPECT_EQ(Attribute(waypoints[0], "lon"), "-1.4567890");
    EXPECT_EQ(Content(Child(waypoints[0], "time")), "2014-04-19T14:55:00.100Z");
    EXPECT_EQ(Content(Child(waypoints[1], "desc")),
              "On -1.100 V, Off -0.800 V (cycle at 2014-04-19T14:55:10.000Z)");
    // The potentials again as numbers, in extension elements of the utility's namespace.
    ASSERT_TRUE(Child(waypoints[1], "extensions"));
    // The namespace is part of each string, so an element with the right name in the GPX namespace
    // would not match.
    std::vector<std::string> extensions;
    for (const xmlNode* element : Children(Child(waypoints[1], "extensions")))
        extensions.push_back("{" + Namespace(element) + "}" + Name(element) + "=" + Content(element));
    EXPECT_EQ(extensions, (std::vector<std::string>{
                              "{https://drovane.invalid/kelsit/gpx/1}on_dc_v=-1.100",
                              "{https://drovane.invalid/kelsit/gpx/1}off_dc_v=-0.800",
                              "{https://drovane.invalid/kelsit/gpx/1}on_ac_v=0.008",
                              "{https://drovane.invalid/kelsit/gpx/1}off_ac_v=0.007",
                              "{https://drovane.invalid/kelsit/gpx/1}cycle_time=2014-04-19T14:55:10.000Z",
                              "{https://drovane.invalid/kelsit/gpx/1}chainage_m=1513.0"}));
    const xmlNode* segment = Child(Child(root, "trk"), "trkseg");
    const std::vector<xmlNode*> points = Children(segment, "trkpt");
    ASSERT_EQ(points.size(), 2u);
    // Track points carry position, height, time and satellites only; the potentials stay with the
    // waypoints.
    EXPECT_EQ(ChildNames(points[1]), (std::vector<std::string>{"ele", "time", "sat"}));
    EXPECT_EQ(Content(Child(points[1], "ele")), "119");
}

// Each map point is named by its own chainage, the header's plus the distance
// walked to it, not the header's alone; a fix that does not count for position
// has none. GPX carries the chainage as an extension element, as KML does.
TEST_F(RecordingExportTest, MapPointsGiveTheirOwnChainage) {
    // After MapRecording's fixes, one whose solution is not valid.
    const std::string source =
        WriteSource(MapRecording().Add(GpsPointRecord{451234525000, 523458789, -14565890, 120, 9, 7, 0}));
    ExportOptions options;
    options.format = ExportFormat::Kml;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    // The same options object with only the format changed, so both maps come from one recording
    // under equal settings.
    options.format = ExportFormat::Gpx;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    const XmlDocument kml = ParseXml(Out(".kml"));
    const XmlDocument gpx = ParseXml(Out(".gpx"));
    ASSERT_TRUE(kml && gpx);

    std::vector<std::string> kmlPoints;
    const xmlNode* document = Child(xmlDocGetRootElement(kml.get()), "Document");
    for (const xmlNode* placemark : Children(Child(document, "Folder"), "Placemark")) {
        const std::string description = Content(Child(placemark, "description"));
        // Joins the name and the first line of the description, the two places where KML shows the
        // chainage, so that they are compared together.
        kmlPoints.push_back(Content(Child(placemark, "name")) + " | " +
                            description.substr(0, description.find('\n')));
    }
    // Of four fixes three remain. The last lies on the map but its solution is not valid, so it
    // keeps its point and loses the chainage in both places, and does not fall back to the
    // header's 1500.
    EXPECT_EQ(kmlPoints,
              (std::vector<std::string>{
                  "0000042 ch 1500.0 m 2014-04-19T14:55:00.100Z | Station series 42, chainage 1500.0 m",
                  "0000042 ch 1513.0 m 2014-04-19T14:55:09.000Z | Station series 42, chainage 1513.0 m",
                  "0000042 2014-04-19T14:55:25.000Z | Station series 42"}));

    std::vector<std::string> gpxPoints;
    for (const xmlNode* waypoint : Children(xmlDocGetRootElement(gpx.get()), "wpt")) {
        // Stays when the extensions element or the chainage in it is absent, which is what the
        // invalid fix must give.
        std::string chainage = "none";
        if (const xmlNode* extensions = Child(waypoint, "extensions"))
            if (const xmlNode* element = Child(extensions, "chainage_m"))
                chainage = "{" + Namespace(element) + "}chainage_m=" + Content(element);
        gpxPoints.push_back(Content(Child(waypoint, "name")) + " | " + chainage);
    }
    EXPECT_EQ(gpxPoints, (std::vector<std::string>{"0000042 ch 1500.0 m 2014-04-19T14:55:00.100Z | "
                                                   "{https://drovane.invalid/kelsit/gpx/1}chainage_m=1500.0",
                                                   "0000042 ch 1513.0 m 2014-04-19T14:55:09.000Z | "
                                                   "{https://drovane.invalid/kelsit/gpx/1}chainage_m=1513.0",
                                                   "0000042 2014-04-19T14:55:25.000Z | none"}));
}

// A note with characters XML forbids: U+FFFE and U+FFFF are valid UTF-8, a
// control character is not text. Every XML export still parses, and says U+FFFD
// in their place.
TEST_F(RecordingExportTest, CharactersXmlForbidsAreReplacedInEveryXmlExport) {
    HeaderRecord header = SampleHeader();
    SetNotes(header, "Gate \xef\xbf\xbe\xef\xbf\xbf\x02 caf\xc3\xa9");
    // A fix is included so that the map formats have a point to write beside the notes.
    const std::string source = WriteSource(DataFileBuilder().Add(header).Add(kD1).Add(kD2).Add(kG1).Add(kD3));
    // CSV is left out because it is not XML. The workbook belongs here, since an XLSX file is a
    // package of XML parts.
    for (ExportFormat format : {ExportFormat::Kml, ExportFormat::Gpx, ExportFormat::Xlsx}) {
        ExportOptions options;
        options.format = format;
        ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    }
    // The control character became a space before, as in every export.
    const std::string note = "Gate \xef\xbf\xbd\xef\xbf\xbd  caf\xc3\xa9";
    const XmlDocument kml = ParseXml(Out(".kml"));
    ASSERT_TRUE(kml);
    EXPECT_NE(Content(Child(Child(xmlDocGetRootElement(kml.get()), "Document"), "description")).find(note),
              std::string::npos);
    const XmlDocument gpx = ParseXml(Out(".gpx"));
    ASSERT_TRUE(gpx);
    EXPECT_NE(Content(Child(Child(xmlDocGetRootElement(gpx.get()), "metadata"), "desc")).find(note),
              std::string::npos);
    const std::optional<std::string> cells = WorkbookCells(Out(".xlsx"));
    ASSERT_TRUE(cells);
    // Searched as a full line of the cell dump: sheet, cell, type and value. Two spaces stand
    // before the last word, one from the note itself and one from the control character.
    EXPECT_NE(cells->find("Header B19 str '" + note + "'\n"), std::string::npos) << *cells;
}

// Firmware 1.10 is "1.10", not the number 1.1 a General cell would show.
TEST_F(RecordingExportTest, FirmwareVersionsAreTextInTheWorkbook) {
    HeaderRecord header = SampleHeader();
    // Versions are stored in hundredths, so 110 is 1.10 and 120 is 1.20. Both end in a zero, which
    // a number cell would drop.
    header.firmwareVersion = 110;
    header.tvx1FirmwareVersion = 120;
    const std::string source = WriteSource(DataFileBuilder().Add(header).Add(kD1).Add(kD2));
    ExportOptions options;
    options.format = ExportFormat::Xlsx;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    const std::optional<std::string> cells = WorkbookCells(Out(".xlsx"));
    ASSERT_TRUE(cells);
    // Label and value are looked for as neighbouring lines, which ties each version to its own
    // label, and str is the type the cell must have.
    for (const char* expected : {"Header A4 str 'RKM1 Firmware Version'\nHeader B4 str '1.10'\n",
                                 "Header A25 str 'TVX1 Firmware Version'\nHeader B25 str '1.20'\n"})
        EXPECT_NE(cells->find(expected), std::string::npos) << expected << *cells;
}

namespace {

// A recording across 10000-01-01T00:00:00.000Z, with a fix on either side.
constexpr std::uint64_t kYear10000 = 2921940ull * 86400000;
// The day count follows from the calendar: 8000 years are 20 periods of 400 years with 146097 days
// each, and 20 * 146097 = 2921940 days after 2000-01-01. The times below are offsets from that
// midnight in milliseconds, so -500 is 23:59:59.500 on the last day of 9999 and 6000 is six
// seconds into the year 10000.
DataFileBuilder AcrossTheYear10000() {
    HeaderRecord header = SampleHeader();
    header.fileStartDate = kYear10000 - 1000;
    DataFileBuilder b;
    b.Add(header)
        .Add(DataPointRecord{kYear10000 - 3000, 1, -900})
        .Add(GpsPointRecord{kYear10000 - 500, 523456789, -14567890, 118, 11, 9, 1})
        .Add(DataPointRecord{kYear10000 + 2000, 2, -1200})
        .Add(DataPointRecord{kYear10000 + 5000, 3, -800})
        .Add(GpsPointRecord{kYear10000 + 6000, 523456799, -14567890, 118, 11, 9, 1});
    return b;
}

} // namespace

// Excel's dates end with 9999-12-31: a later time is ISO text, not a #VALUE! cell.
TEST_F(RecordingExportTest, TimesBeyondExcelsDatesAreIsoTextInTheWorkbook) {
    const std::string source = WriteSource(AcrossTheYear10000());
    ExportOptions options;
    options.format = ExportFormat::Xlsx;
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    const std::optional<std::string> cells = WorkbookCells(Out(".xlsx"));
    ASSERT_TRUE(cells);
    // The first two times are still dates: the file start is 1000 ms before the limit and the
    // first fix 500 ms before it, shown as 500000 microseconds. The first cycle row has the time
    // of the second data point, 2000 ms past the limit, and so must be text.
    for (const char* expected : {"Header B9 datetime datetime.datetime(9999, 12, 31, 23, 59, 59)\n",
                                 "GPS A2 datetime datetime.datetime(9999, 12, 31, 23, 59, 59, 500000)\n",
                                 "Cycles A2 str '+10000-01-01T00:00:02.000Z'\n"})
        EXPECT_NE(cells->find(expected), std::string::npos) << expected << *cells;
}

// ISO 8601 signs a year after 9999 in the tidy CSV; the map formats' time
// elements, XML Schema dateTimes, allow no sign and hold the digits alone.
TEST_F(RecordingExportTest, TimesAfter9999AsEachFormatWritesThem) {
    const std::string source = WriteSource(AcrossTheYear10000());
    struct Case {
        ExportFormat format;
        const char* suffix;
        const char* written;
        const char* neverWritten;
    };
    // Each case pairs the form that must appear with the one that must not. The CSV row starts at
    // the cycle at +2000 ms, hence 00:00:02, and the map times are those of the fix at +6000 ms,
    // hence 00:00:06.
    for (const Case& c :
         {Case{ExportFormat::Csv, "_tidy_cycles.csv", "\r\n+10000-01-01T00:00:02.000Z,", "\r\n10000-"},
          Case{ExportFormat::Kml, ".kml", "<when>10000-01-01T00:00:06.000Z</when>", "<when>+"},
          Case{ExportFormat::Gpx, ".gpx", "<time>10000-01-01T00:00:06.000Z</time>", "<time>+"}}) {
        ExportOptions options;
        options.format = c.format;
        ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
        const std::string text = ReadText(Out(c.suffix));
        EXPECT_NE(text.find(c.written), std::string::npos) << c.written << "\n" << text;
        // Searches the whole file, so one time in the wrong form anywhere fails even if the
        // expected one is there.
        EXPECT_EQ(text.find(c.neverWritten), std::string::npos) << c.neverWritten << "\n" << text;
    }
}

// A link under an export's name is replaced by the export; the file it points
// at keeps its bytes.
TEST_F(RecordingExportTest, ALinkAtAnExportNameIsReplacedNotWrittenThrough) {
    const std::string source = WriteSource(SmallRecording());
    for (ExportFormat format :
         {ExportFormat::Kml, ExportFormat::Gpx, ExportFormat::Xlsx, ExportFormat::Csv}) {
        // A new folder for each format, so that the link is the only thing in it when the export
        // starts.
        TempDir dest;
        const std::string target = m_source.Prefix() + "target.txt";
        WriteBytes(target, {'k', 'e', 'e', 'p'});
        // For CSV, which has several files, the link takes the place of the first one only.
        const std::string name = dest.Prefix() + kStem + ExportSuffixes(format).front();
        ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
        ExportOptions options;
        options.format = format;
        ASSERT_EQ(ExportRecording(source, dest.Prefix(), options).outcome, ExportOutcome::Written);
        EXPECT_EQ(ReadText(target), "keep") << name;
        // symlink_status looks at the name itself without following it. A plain status check would
        // follow a link that was still there and report its target, which is a regular file too.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << name;
    }
}

// The part files of an export killed before it finished go with the next
// export into the folder; those of a live process, or held by one (a process
// this one cannot see), another program's part files and anything else stay.
TEST_F(RecordingExportTest, PartFilesOfAKilledExportGoWithTheNextExport) {
    const std::string source = WriteSource(SmallRecording());
    // Makes a real leftover: the child writes a part file, closes its output so that the bytes are
    // on disk, then kills itself. SIGKILL lets no destructor run, so nothing tidies up. Status 1
    // means the file could not be created, and 2 is reached only if the kill did not work; the
    // signal check below rules out both.
    const ChildEnd killed = RunInChild([&] {
        ExportFile file;
        if (!file.Create(m_dest.Prefix() + "killed.gpx"))
            return 1;
        file.Out().Append("<gpx>");
        file.Out().Close();
        ::kill(::getpid(), SIGKILL);
        return 2;
    });
    ASSERT_EQ(killed.signal, SIGKILL);
    const std::vector<std::string> left = ListFolder(m_dest.Path());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(left[0].starts_with(".killed.gpx.") && left[0].ends_with(".part")) << left[0];
    // The dead child's id under names that are not part files, or with the writer's hold.
    const std::string deadWriter = left[0].substr(std::string(".killed.gpx.").size());
    // Each name misses one feature of an export's part file: the leading dot, the .part ending,
    // the export's own name, or an export's extension before the writer's id.
    const std::string notParts[] = {"killed.gpx." + deadWriter, ".killed.gpx." + deadWriter + ".txt",
                                    "." + deadWriter, ".thesis.odt.4000000-0.part"};
    for (const std::string& name : notParts)
        WriteBytes(m_dest.Path() / name, {'x'});
    // Name and dead writer are those of a leftover, so the lock taken below is the one thing that
    // must save this file.
    const std::string held = m_dest.Prefix() + ".held.gpx." + deadWriter;
    WriteBytes(held, {'x'});
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    // A flock belongs to the open file, not to the process, so the exporter meets this lock as a
    // foreign one when it opens the file anew, although both run in the same process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // A link whose name looks like a leftover part file. It must stay, and so must the file it
    // points to.
    ASSERT_EQ(::symlink(held.c_str(), (m_dest.Prefix() + ".link.gpx." + deadWriter).c_str()), 0);
    ExportFile live; // this process's own, still being written
    // Its writer is this very process, which is alive, so the export below must not take the file
    // away while it is being written.
    ASSERT_TRUE(live.Create(m_dest.Prefix() + "live.kml"));

    ExportOptions options;
    options.format = ExportFormat::Gpx;
    // An ordinary export of another recording into the folder; clearing the leftovers happens as
    // part of it.
    ASSERT_EQ(ExportRecording(source, m_dest.Prefix(), options).outcome, ExportOutcome::Written);
    const std::vector<std::string> now = ListFolder(m_dest.Path());
    // The one name that must be gone: the dead child's file, which nobody holds.
    EXPECT_EQ(std::count(now.begin(), now.end(), left[0]), 0);
    for (const std::string& name : notParts)
        EXPECT_EQ(std::count(now.begin(), now.end(), name), 1) << name;
    // The descriptor is closed only after these checks, so the lock was in force during the whole
    // export.
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::is_symlink(m_dest.Prefix() + ".link.gpx." + deadWriter));
    EXPECT_TRUE(fs::exists(live.TemporaryPath()));
    EXPECT_TRUE(fs::exists(Out(".gpx")));
    ::close(holder);
}
