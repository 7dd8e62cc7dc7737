/*
 * Flattens a sample header into a list of named fields and checks the list's order, a selection of
 * the texts and some typed values behind them. The fields go into a vector for order and count and
 * into a map for lookup by name.
 */
#include "recording/HeaderFields.h"
#include "DataFileFixtures.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelsit;

TEST(HeaderFieldsTest, EveryFieldWithItsNameNumberAndText) {
    const std::vector<HeaderField> fields = HeaderFields(SampleHeader());
    std::map<std::string, HeaderField> byName;
    std::vector<std::string> names;
    for (const HeaderField& field : fields) {
        // A repeated name overwrites its earlier entry here while names keeps both, so the 26
        // below counts fields, not distinct names.
        byName[field.name] = field;
        names.push_back(field.name);
    }
    EXPECT_EQ(names.size(), 26u);
    EXPECT_EQ(names.front(), "Signature");
    EXPECT_EQ(names.back(), "GPS Type");
    EXPECT_EQ(byName.count("Meter Range(0=6V 1=20V 2=60V 3=150V)"), 1u);

    const std::pair<const char*, const char*> texts[] = {
        {"Signature", "305419896"},
        {"FileType", "255"},
        {"RKM1 Firmware Version", "1.11"},
        {"File Start Date(ms)", "451234567890"},
        {"File Start Date(UTC)", "2014-04-19T14:56:07.890Z"},
        {"Latitude(deg)", "-45.1234567"},
        {"Longitude(deg)", "123.4567890"},
        {"Altitude(m)", "65535"},
        {"Notes", "Line one, \"quoted\"\nLine two"},
        {"Serial Number", "4000000000"},
        {"Digital Filter", "1"},
        {"No GPS Mode", "0"},
        {"Cycle On First", "1"},
        {"TVX1 Firmware Version", "1.15"},
        {"UTC Offset", "60"},
    };
    // Looking up an absent name inserts an empty field, so it fails as a text mismatch labelled
    // with that name.
    for (const auto& [name, text] : texts)
        EXPECT_EQ(byName[name].text, text) << name;
    EXPECT_EQ(byName["RKM1 Firmware Version"].kind, HeaderField::Kind::Version);
    EXPECT_EQ(byName["TVX1 Firmware Version"].kind, HeaderField::Kind::Version);
    EXPECT_DOUBLE_EQ(byName["Latitude(deg)"].number, -45.1234567);
    EXPECT_EQ(byName["File Start Date(UTC)"].kind, HeaderField::Kind::Time);
    // Milliseconds from 2000-01-01 UTC: 5222 whole days reach 2014-04-19, and the remaining
    // 53767890 ms are 14:56:07.890.
    EXPECT_EQ(byName["File Start Date(UTC)"].time, 451234567890u);
    EXPECT_EQ(byName["Notes"].kind, HeaderField::Kind::Text);
}
