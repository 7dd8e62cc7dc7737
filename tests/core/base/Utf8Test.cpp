// Well-formed UTF-8 against byte strings written out: what the JSON file
// names and the XML notes rely on.

#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelsit;

TEST(Utf8Test, WellFormedOrNot) {
    // The overlong and surrogate rows have the right number of continuation bytes, so checking the
    // lead byte and the count alone would accept them.
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "DRVX0001.rkm", true},
        {"two bytes", "Stra\xC3\x9F!", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x9A\xA7", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"stray continuation", "a\x80", false},
        {"Latin-1 byte", "Stra\xDF!", false},
        {"cut short", "\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past Unicode", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(Utf8Test, SequenceLengthAndCodePoint) {
    std::uint32_t code = 0;
    EXPECT_EQ(Utf8SequenceLength("\xE2\x82\xAC!", 0, code), 3u);
    // The payload bits of E2, 82 and AC are 2, 02 and 2C: 0x2000 + 0x80 + 0x2C = 0x20AC.
    EXPECT_EQ(code, 0x20ACu);
    // Offset 3 is where the length just returned leads, the way a caller steps through a string.
    EXPECT_EQ(Utf8SequenceLength("\xE2\x82\xAC!", 3, code), 1u);
    EXPECT_EQ(code, static_cast<std::uint32_t>('!'));
    // F0 announces four bytes and only three are there: length 0 marks a malformed sequence.
    EXPECT_EQ(Utf8SequenceLength("\xF0\x9F\x9A", 0, code), 0u);
}
