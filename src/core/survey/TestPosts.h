#pragma once
// Test posts ("engineering stations"): marks along a pipeline at a known
// chainage and position, to which a walk's chainage is tied. A crew keeps them
// in a small CSV file, often saved by a spreadsheet in any locale, so the
// reading is strict about numbers and forgiving about the file's dress.

#include "base/NumberReading.h"

#include <optional>
#include <string>
#include <vector>

namespace kelsit::survey {

struct TestPost {
    std::string name;
    double chainage = 0; // metres
    double latitude = 0;
    double longitude = 0;
};

// The chainage a post may have: the range of a recording header's chainage.
inline constexpr NumberRange kPostChainageRange{0, 999999};
inline constexpr NumberRange kLatitudeRange{-90, 90};
inline constexpr NumberRange kLongitudeRange{-180, 180};

struct TestPostsRead {
    std::vector<TestPost> posts; // in file order; empty on an error
    std::optional<std::string> error;
};

// A file with the header line `name,chainage_m,latitude,longitude` (the
// columns in any order, others ignored; separated by commas or semicolons,
// whichever the header line uses first) and one post a line. Numbers are plain
// decimals with a point whatever the locale (base/NumberReading); a field may
// be quoted "..." with "" for a quote inside; spaces around a field, a UTF-8
// BOM, CRLF line ends and blank lines are accepted. Any bad line, no post, a
// missing column or a name given twice is an error naming the file and line:
// "'posts.csv' line 4: latitude \"52,1\" is not a plain decimal number from -90 to 90".
TestPostsRead ReadTestPosts(const std::string& path);

// The same from the file's text; path only names it in errors.
TestPostsRead ReadTestPostsText(const std::string& text, const std::string& path);

} // namespace kelsit::survey
