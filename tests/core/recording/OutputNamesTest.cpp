/*
 * Checks how output paths are put together: a folder prefix, two header numbers and a date and
 * time stamp make a stem, an optional variant number extends it, and fixed endings turn it into
 * the names of the outputs. The checks compare strings only.
 */
#include "recording/OutputNames.h"
#include "DataFileFixtures.h"

#include <gtest/gtest.h>

using namespace kelsit;

TEST(OutputNames, StemFromHeaderAndStamp) {
    struct Case {
        std::uint32_t stationSeries;
        std::uint32_t chainage;
        const char* stem;
    };
    // The widths of 7 and 6 digits are minimums: 42 is padded to 0000042, while 12345678 and
    // 4294967295 keep all their digits.
    const Case cases[] = {
        {42, 1500, "/data/0000042_001500_20140419_145607"},
        {12345678, 0, "/data/12345678_000000_20140419_145607"},
        {4294967295u, 4294967295u, "/data/4294967295_4294967295_20140419_145607"},
        {0, 999999, "/data/0000000_999999_20140419_145607"},
    };
    for (const Case& c : cases) {
        HeaderRecord h = SampleHeader();
        h.stationSeries = c.stationSeries;
        h.chainage = c.chainage;
        EXPECT_EQ(MakeNameStem("/data/", h, NameStamp{"20140419", "145607"}), c.stem);
    }
}

TEST(OutputNames, EveryOutputAndVariants) {
    const OutputNames names = OutputNames::FromStem("P/0000042_001500_20140419_145607");
    EXPECT_EQ(names.hdr, "P/0000042_001500_20140419_145607_HDR.CSV");
    EXPECT_EQ(names.rkm, "P/0000042_001500_20140419_145607_RKM.CSV");
    EXPECT_EQ(names.wav, "P/0000042_001500_20140419_145607_WAV.CSV");
    EXPECT_EQ(names.gps, "P/0000042_001500_20140419_145607_GPS.CSV");
    EXPECT_EQ(names.composite, "P/0000042_001500_20140419_145607_COMPOSITE.CSV");
    EXPECT_EQ(names.copy, "P/0000042_001500_20140419_145607.RKM");

    // Variant 1 is the plain stem; from 2 on the number goes between the stem and the ending.
    EXPECT_EQ(StemVariant("P/x", 1), "P/x");
    EXPECT_EQ(OutputNames::FromStem(StemVariant("P/0000042_001500_20140419_145607", 2)).hdr,
              "P/0000042_001500_20140419_145607_2_HDR.CSV");
    EXPECT_EQ(OutputNames::FromStem(StemVariant("P/0000042_001500_20140419_145607", 13)).copy,
              "P/0000042_001500_20140419_145607_13.RKM");
}

// Destination folders can be deep: names are never cut.
TEST(OutputNames, LongPrefixesAreKeptWhole) {
    const std::string prefix = "/" + std::string(600, 'd') + "/";
    const std::string stem = MakeNameStem(prefix, SampleHeader(), NameStamp{"20140419", "145607"});
    EXPECT_EQ(stem, prefix + "0000042_001500_20140419_145607");
    // 30 is the stem without its prefix (7+1+6+1+8+1+6) and 14 is the length of _COMPOSITE.CSV.
    EXPECT_EQ(OutputNames::FromStem(stem).composite.size(), prefix.size() + 30 + 14);
}
