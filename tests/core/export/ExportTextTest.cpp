#include "export/ExportText.h"

#include <gtest/gtest.h>

using namespace kelsit;

TEST(ExportTextTest, NotesBecomeUtf8ThatXmlAndSpreadsheetsAccept) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain, \"quoted\"\nnext", "plain, \"quoted\"\nnext"},
        {"Caf\xc3\xa9 \xe2\x82\xac", "Caf\xc3\xa9 \xe2\x82\xac"}, // already UTF-8: kept
        {"Caf\xe9 50\xb0", "Caf\xc3\xa9 50\xc2\xb0"},             // Latin-1: converted
        {"bell\x07tab\tcr\r", "bell tab\tcr\r"},                  // controls XML cannot hold
        {"\xc3", "\xc3\x83"},                                     // a cut UTF-8 sequence is Latin-1
        {"\x85", " "},                                            // a C1 control
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(ExportText(stored), expected) << stored;
}
