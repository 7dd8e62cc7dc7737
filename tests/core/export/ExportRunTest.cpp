#include "export/ExportRun.h"
#include "DataFileFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace kelsit;

namespace {

const std::string kStem = "0000042_001500_20140419_145607";

// SampleHeader with one cycle whose Off reading is offMv: recordings that
// differ only there share the header's name stem.
std::string WriteRecording(const TempDir& folder, const std::string& name, std::int32_t offMv) {
    DataFileBuilder b;
    b.Add(SampleHeader()).Add(kD1).Add(kD2).Add(DataPointRecord{kD3.time, kD3.ac, offMv});
    const std::string path = folder.Prefix() + name;
    EXPECT_TRUE(b.WriteFile(path));
    return path;
}

std::string CyclesRow(const std::string& path) {
    const std::string text = ReadText(path);
    const std::size_t second = text.find("\r\n") + 2;
    return text.substr(second, text.find("\r\n", second) - second);
}

} // namespace

// Recordings named from one header: each later one of the run takes the next
// variant and says so, none overwrites an earlier one's files, and the same
// recording again (by path or from another place) keeps its name.
TEST(ExportRunTest, RecordingsSharingAStemTakeVariantsInTheirOrder) {
    TempDir sources, dest;
    const std::string a = WriteRecording(sources, "a.rkm", -850);
    const std::string b = WriteRecording(sources, "b.rkm", -851);
    const std::string c = WriteRecording(sources, "c.rkm", -852);
    const std::string aElsewhere = WriteRecording(sources, "a-copy.rkm", -850);
    ExportOptions options;
    options.nameStamps = NameStampZone::Utc;
    ExportRun run(dest.Prefix(), options);
    struct Case {
        std::string source;
        std::string stem;
        std::string note;
        std::string offVolts;
    };
    const Case cases[] = {
        {a, kStem, "", "-0.850"},
        {b, kStem + "_2",
         "another recording of this export has the name " + kStem + "; this one is named " + kStem + "_2",
         "-0.851"},
        {c, kStem + "_3",
         "another recording of this export has the name " + kStem + "; this one is named " + kStem + "_3",
         "-0.852"},
        {a, kStem, "", "-0.850"},
        {aElsewhere, kStem, "", "-0.850"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.source);
        const ExportResult result = run.Export(expected.source);
        ASSERT_EQ(result.outcome, ExportOutcome::Written);
        EXPECT_EQ(result.stem, expected.stem);
        EXPECT_EQ(result.files.front(), dest.Prefix() + expected.stem + "_tidy_header.csv");
        EXPECT_EQ(VariantNote(result), expected.note);
    }
    for (const Case& expected : cases) // every file still holds its own recording
        EXPECT_EQ(CyclesRow(dest.Prefix() + expected.stem + "_tidy_cycles.csv"),
                  "2014-04-19T14:56:07.890Z,-1.200," + expected.offVolts +
                      ",0.012,-0.010,"); // no chainage: no fix
    EXPECT_EQ(ListFolder(dest.Path()).size(), 12u);

    // Another run starts afresh: the same recording takes its own name again.
    ExportRun later(dest.Prefix(), options);
    EXPECT_EQ(later.Export(b).stem, kStem);
}
