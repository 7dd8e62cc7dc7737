// The one criterion rule, in core and in what the exports show.

#include "SurveyFixture.h"
#include "TempDir.h"
#include "export/RecordingExport.h"
#include "recording/DataFileBuilder.h"
#include "survey/Criterion.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace kelsit;

namespace {

// The texts of the nodes at an XPath in an XML file (prefix k: KML, g: GPX).
std::vector<std::string> Texts(const std::string& path, const char* xpath) {
    std::vector<std::string> texts;
    // XML_PARSE_NONET keeps the parser off the network. A file that can't be parsed gives an empty
    // list, so the caller's comparison fails instead of the test crashing.
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc)
        return texts;
    xmlXPathContext* context = xmlXPathNewContext(doc);
    // XPath 1.0 has no default namespace: an unprefixed name would match nothing in these files,
    // so each expression needs a prefix bound here to the file's namespace URI.
    xmlXPathRegisterNs(context, BAD_CAST "k", BAD_CAST "http://www.opengis.net/kml/2.2");
    xmlXPathRegisterNs(context, BAD_CAST "g", BAD_CAST "http://www.topografix.com/GPX/1/1");
    xmlXPathObject* found = xmlXPathEvalExpression(BAD_CAST xpath, context);
    // A malformed expression leaves found null, and a result without nodes can have a null node
    // set; both end the loop at once.
    for (int i = 0; found && found->nodesetval && i < found->nodesetval->nodeNr; ++i) {
        xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
        texts.emplace_back(reinterpret_cast<const char*>(text));
        // xmlNodeGetContent hands out a copy that the caller must free.
        xmlFree(text);
    }
    // The node set points into the document, so the document goes last.
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
    return texts;
}

std::string ReadAll(const std::string& path) {
    // Binary mode keeps the "\r\n" line ends that the CSV test compares.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Walked cycles with Off at, just above and just below -0.850 V, accepted
// fixes at 0 s, 1.5 s (nearest the -0.849 V cycle) and 5 s, and at 3.5 s a
// far-off fix the receiver marks invalid.
SurveyFixture ThreeCycles() {
    SurveyFixture f;
    f.Cycles(1, -1200, -850).Fix(1, 8).Cycles(1, -1200, -849).Cycles(1, -1200, -851);
    f.Fix(0, 8, 5000).Walk(6);
    return f;
}

// The export's first file, or with index another.
std::string ExportOne(const TempDir& dir, ExportFormat format, const std::string& stem,
                      std::size_t index = 0) {
    const std::string source = (dir.Path() / (stem + ".rkm")).string();
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
    EXPECT_TRUE(ThreeCycles().WriteFile(source));
    ExportOptions options;
    options.format = format;
    const ExportResult result = ExportRecording(source, dir.Prefix(), options);
    EXPECT_EQ(result.outcome, ExportOutcome::Written);
    // An index past the files written gives an empty path, so the caller's comparison fails rather
    // than reading out of range.
    return result.files.size() <= index ? std::string() : result.files[index];
}

} // namespace

TEST(CriterionRuleTest, AtOrBelowMeets) {
    EXPECT_TRUE(survey::MeetsCriterion(-0.850, -0.850));
    EXPECT_TRUE(survey::MeetsCriterion(-851 / 1000.0, -0.85));
    EXPECT_FALSE(survey::MeetsCriterion(-849 / 1000.0, -0.85));
    // As a float, -0.85 rounds to about -0.85000002, still at or below the double threshold.
    EXPECT_TRUE(survey::MeetsCriterion(static_cast<float>(-0.85), -0.85));
}

TEST(CriterionRuleTest, KmlStylesFollowTheRuleAndMarkRejectedFixes) {
    TempDir dir;
    const std::string kml = ExportOne(dir, ExportFormat::Kml, "k");
    // In time order: the fix at 0 s takes the -0.850 V cycle, the one at 1.5 s the -0.849 V cycle,
    // the rejected one at 3.5 s its own style, and the one at 5 s a -0.950 V cycle.
    EXPECT_EQ(Texts(kml, "//k:Folder/k:Placemark/k:styleUrl"),
              (std::vector<std::string>{"#meets-criterion", "#misses-criterion", "#rejected-fix",
                                        "#meets-criterion"}));
    // The track leaves the rejected fix out: three accepted fixes, a line each.
    const std::vector<std::string> track = Texts(kml, "//k:LineString/k:coordinates");
    ASSERT_EQ(track.size(), 1u);
    // One line break more than the three coordinate lines.
    EXPECT_EQ(std::count(track[0].begin(), track[0].end(), '\n'), 4);
    EXPECT_EQ(Texts(kml, "//k:SimpleData[@name='chainage_m']"),
              (std::vector<std::string>{"1000.0", "1001.0", "1005.0"}));
}

TEST(CriterionRuleTest, GpxTrackLeavesRejectedFixesOutAndMarksThem) {
    TempDir dir;
    const std::string gpx = ExportOne(dir, ExportFormat::Gpx, "g");
    EXPECT_EQ(Texts(gpx, "//g:trkpt/g:time").size(), 3u);
    EXPECT_EQ(Texts(gpx, "//g:wpt/g:type"), (std::vector<std::string>{"rejected fix: invalid"}));
}

TEST(CriterionRuleTest, TidyCyclesCarryTheChainageEmptyWhereUnknown) {
    TempDir dir;
    const std::string cycles = ReadAll(ExportOne(dir, ExportFormat::Csv, "c", 1));
    // Chainage is interpolated in time between accepted fixes, here 1000 m at 0 s, 1001 m at 1.5 s
    // and 1005 m at 5 s. The cycle at 3 s gets 1001 + 4 * 1.5 / 3.5 = 1002.7, unmoved by the
    // rejected fix at 3.5 s. After the last accepted fix the field stays empty.
    EXPECT_EQ(cycles, "Time (UTC),On DC (V),Off DC (V),On AC (V),Off AC (V),Chainage (m)\r\n"
                      "2014-04-19T14:56:07.000Z,-1.200,-0.850,0.005,0.003,1000.0\r\n"
                      "2014-04-19T14:56:08.000Z,-1.200,-0.849,0.005,0.003,1000.7\r\n"
                      "2014-04-19T14:56:09.000Z,-1.200,-0.851,0.005,0.003,1001.6\r\n"
                      "2014-04-19T14:56:10.000Z,-1.200,-0.950,0.005,0.003,1002.7\r\n"
                      "2014-04-19T14:56:11.000Z,-1.200,-0.950,0.005,0.003,1003.9\r\n"
                      "2014-04-19T14:56:12.000Z,-1.200,-0.950,0.005,0.003,1005.0\r\n"
                      "2014-04-19T14:56:13.000Z,-1.200,-0.950,0.005,0.003,\r\n"
                      "2014-04-19T14:56:14.000Z,-1.200,-0.950,0.005,0.003,\r\n"
                      "2014-04-19T14:56:15.000Z,-1.200,-0.950,0.005,0.003,\r\n");
}
