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

TEST(ExportTextTest, XmlTextReplacesOnlyWhatXmlForbids) {
    const std::string replaced = "\xef\xbf\xbd"; // U+FFFD
    const std::pair<std::string, std::string> cases[] = {
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {"a\x01z\x1f", "a" + replaced + "z" + replaced},
        {std::string("nul\0", 4), "nul" + replaced},
        {"\xef\xbf\xbe\xef\xbf\xbf", replaced + replaced},                        // U+FFFE, U+FFFF
        {"\xef\xbf\xbd\xef\xbf\xbc", "\xef\xbf\xbd\xef\xbf\xbc"},                 // U+FFFD, U+FFFC
        {"\xed\x9f\xbf\xee\x80\x80", "\xed\x9f\xbf\xee\x80\x80"},                 // U+D7FF, U+E000
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"}, // U+10000, U+10FFFF
        {"\x7f\xc2\x85", "\x7f\xc2\x85"},                                         // DEL and NEL are allowed
        {"cut \xc3", "cut " + replaced},
        {"\xed\xa0\x80", replaced + replaced + replaced}, // a surrogate is no UTF-8
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(XmlText(text), expected) << text;
}
