// Every file the converter and the exports write is the same in a
// decimal-comma locale as in "C": the process's locale set as Qt's application
// object sets it must change nothing.

#include "base/NumericLocale.h"

#include "DataFileFixtures.h"
#include "ProcessLocale.h"
#include "TempDir.h"
#include "WorkbookCells.h"
#include "convert/ConvertDataFile.h"
#include "export/RecordingExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace kelsit;

namespace {

std::string PrintedHalf() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return text;
}

// The converter's files and every export of SmallRecording, written under the
// process locale `locale` into a fresh folder.
struct Written {
    TempDir folder;
    std::vector<std::string> names;
};

void WriteEverything(const std::string& source, const char* locale, Written& written) {
    const ScopedProcessLocale set(locale);
    ASSERT_TRUE(set.Set()) << locale << " is not installed; ./test.sh generates it";
    ASSERT_EQ(ConvertDataFile(source, written.folder.Prefix(), 1, NameStampZone::Utc), 0);
    for (ExportFormat format :
         {ExportFormat::Csv, ExportFormat::Kml, ExportFormat::Gpx, ExportFormat::Xlsx}) {
        ExportOptions options;
        options.format = format;
        options.nameStamps = NameStampZone::Utc;
        ASSERT_EQ(ExportRecording(source, written.folder.Prefix(), options).outcome, ExportOutcome::Written);
    }
    // The comma tables beside the point ones.
    TempDir comma;
    ExportOptions options;
    options.decimalComma = true;
    options.delimiter = ';';
    options.nameStamps = NameStampZone::Utc;
    ASSERT_EQ(ExportRecording(source, comma.Prefix(), options).outcome, ExportOutcome::Written);
    for (const std::string& name : ListFolder(comma.Path()))
        std::filesystem::rename(comma.Path() / name, written.folder.Path() / ("comma" + name));
    written.names = ListFolder(written.folder.Path());
}

} // namespace

TEST(NumericLocaleTest, KeepNumbersInCLocaleChangesOnlyNumbers) {
    const ScopedProcessLocale german(kDecimalCommaLocale);
    ASSERT_TRUE(german.Set()) << kDecimalCommaLocale << " is not installed; ./test.sh generates it";
    ASSERT_EQ(PrintedHalf(), "1,5");
    KeepNumbersInCLocale();
    EXPECT_EQ(PrintedHalf(), "1.5");
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), kDecimalCommaLocale);
    EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), kDecimalCommaLocale);
}

TEST(NumericLocaleTest, ThreadCNumbersHoldsForItsThreadOnly) {
    const ScopedProcessLocale german(kDecimalCommaLocale);
    ASSERT_TRUE(german.Set()) << kDecimalCommaLocale << " is not installed; ./test.sh generates it";
    std::string inside;
    std::string otherThread;
    {
        const ThreadCNumbers cNumbers;
        inside = PrintedHalf();
        std::thread([&] { otherThread = PrintedHalf(); }).join();
    }
    EXPECT_EQ(inside, "1.5");
    EXPECT_EQ(otherThread, "1,5");
    EXPECT_EQ(PrintedHalf(), "1,5");
}

TEST(NumericLocaleTest, EveryFileIsTheSameInADecimalCommaLocale) {
    TempDir sourceDir;
    const std::string source = sourceDir.Prefix() + "DRVX0001.rkm";
    ASSERT_TRUE(SmallRecording().WriteFile(source));
    Written c;
    Written german;
    WriteEverything(source, "C", c);
    WriteEverything(source, kDecimalCommaLocale, german);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(c.names, german.names);
    ASSERT_EQ(c.names.size(), 6u + 4 + 3 + 4); // converter, tidy, KML, GPX, workbook, comma tables
    for (const std::string& name : c.names) {
        if (name.ends_with(".xlsx")) {
            // The workbook's own creation time may differ: compare what it holds.
            const std::optional<std::string> cells = WorkbookCells(c.folder.Path() / name);
            ASSERT_TRUE(cells) << name;
            EXPECT_EQ(WorkbookCells(german.folder.Path() / name), cells) << name;
            // A version, as text.
            EXPECT_NE(cells->find("Header B4 str '1.11'\n"), std::string::npos) << *cells;
            EXPECT_NE(cells->find("Cycles B2 float -1.2\n"), std::string::npos) << *cells;
            continue;
        }
        EXPECT_EQ(ReadText(german.folder.Path() / name), ReadText(c.folder.Path() / name)) << name;
    }
    const std::string hdr = ReadText(c.folder.Path() / "0000042_001500_20140419_145607_HDR.CSV");
    EXPECT_NE(hdr.find("\r\n0,305419896,255,1.11,3,42,1500,451234567890,"), std::string::npos) << hdr;
}
