/*
 * Reads a CSV list of test posts and stops at the first bad line with a message naming path and
 * line. ReadTestPosts loads the file whole and passes its text to ReadTestPostsText, which takes
 * the separator and the column places from the first line that is not blank and turns later lines
 * into posts. The checking helpers return an optional message, none meaning success, so a caller
 * passes a failure up by returning it. Failed starts from an empty list, so an error never comes
 * with some of the posts.
 */
#include "survey/TestPosts.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

namespace kelsit::survey {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeaderText = "name,chainage_m,latitude,longitude";

// The values index both kColumnNames and the where arrays, so the names must stand in this order;
// kColumns is their number.
enum Column : std::size_t { kName, kChainage, kLatitude, kLongitude, kColumns };
constexpr std::array<std::string_view, kColumns> kColumnNames = {"name", "chainage_m", "latitude",
                                                                 "longitude"};

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only, so the header is matched the same way in any locale.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

struct Fields {
    std::vector<std::string> values;
    std::optional<std::string> error;
};

// A quoted field from just after its opening quote; at returns just after the closing one.
std::optional<std::string> QuotedField(std::string_view line, std::size_t& at) {
    std::string value;
    // A doubled quote stands for one quote and a single one ends the field: after the opening
    // quote, the text A ""east"" 1" gives A "east" 1. Running out of line first returns none.
    while (at < line.size()) {
        const char c = line[at++];
        if (c != '"') {
            value += c;
        } else if (at < line.size() && line[at] == '"') {
            value += '"';
            ++at;
        } else {
            return value;
        }
    }
    return std::nullopt;
}

// The fields of one line as CSV has them, each without the spaces around it.
Fields SplitFields(std::string_view line, char separator) {
    Fields fields;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && IsSpace(line[at]))
            ++at;
        if (at < line.size() && line[at] == '"') {
            ++at;
            std::optional<std::string> value = QuotedField(line, at);
            if (!value)
                return {{}, "a quoted field does not end on its line"};
            while (at < line.size() && IsSpace(line[at]))
                ++at;
            if (at < line.size() && line[at] != separator)
                return {{}, "text follows the closing quote of \"" + *value + "\""};
            fields.values.push_back(std::move(*value));
        } else {
            // A quote matters only at the start of a field; inside an unquoted one it is kept as
            // an ordinary character.
            const std::size_t end = std::min(line.find(separator, at), line.size());
            fields.values.emplace_back(Trimmed(line.substr(at, end - at)));
            at = end;
        }
        if (at >= line.size())
            return fields;
        // A separator at the very end still opens one more, empty field: "a," gives "a" and "".
        // That keeps the field count right for a row whose last column is blank.
        ++at; // the separator
    }
}

bool AllEmpty(const std::vector<std::string>& values) {
    for (const std::string& value : values)
        if (!value.empty())
            return false;
    return true;
}

// Which field holds each column, from the header's fields.
std::optional<std::string> FindColumns(const std::vector<std::string>& header,
                                       std::array<std::size_t, kColumns>& where) {
    // Tells a column at field 0 from one not seen yet, which where alone cannot since it starts as
    // zeros. Names that match no column are passed over.
    std::array<bool, kColumns> found{};
    for (std::size_t field = 0; field < header.size(); ++field) {
        const std::string name = Lowered(header[field]);
        for (std::size_t column = 0; column < kColumns; ++column) {
            if (name != kColumnNames[column])
                continue;
            if (found[column])
                return "the column " + name + " is named twice";
            found[column] = true;
            where[column] = field;
        }
    }
    for (std::size_t column = 0; column < kColumns; ++column)
        if (!found[column])
            return "no column " + std::string(kColumnNames[column]) + " (the header line is " +
                   std::string(kHeaderText) + ")";
    return std::nullopt;
}

std::optional<std::string> ReadNumber(const std::string& text, Column column, NumberRange range,
                                      double& number) {
    // Puts the column and the text as written into the message, so a decimal comma can be seen in
    // it.
    const std::string named = std::string(kColumnNames[column]) + " \"" + text + "\"";
    const std::optional<double> value = ReadDecimal(text);
    if (!value)
        return named + " is not a plain decimal number " + RangeText(range);
    if (!range.Holds(*value))
        return named + " is not " + RangeText(range);
    // Written only once the range holds; on an error the caller's value is left as it was.
    number = *value;
    return std::nullopt;
}

// Needs as many values as the header has fields, since where holds positions in the header.
// ReadTestPostsText compares the counts first.
std::optional<std::string> ReadPost(const std::vector<std::string>& values,
                                    const std::array<std::size_t, kColumns>& where, TestPost& post) {
    post.name = values[where[kName]];
    if (post.name.empty())
        return std::string("the name is empty");
    if (auto error = ReadNumber(values[where[kChainage]], kChainage, kPostChainageRange, post.chainage))
        return error;
    if (auto error = ReadNumber(values[where[kLatitude]], kLatitude, kLatitudeRange, post.latitude))
        return error;
    return ReadNumber(values[where[kLongitude]], kLongitude, kLongitudeRange, post.longitude);
}

TestPostsRead Failed(const std::string& path, const std::string& what) {
    return {{}, "'" + path + "' " + what};
}

TestPostsRead Failed(const std::string& path, std::size_t line, const std::string& what) {
    return Failed(path, "line " + std::to_string(line) + ": " + what);
}

} // namespace

TestPostsRead ReadTestPostsText(const std::string& text, const std::string& path) {
    std::string_view rest = text;
    // Left in place, the mark would become part of the first column's name and that column would
    // not be found.
    if (rest.starts_with(kBom))
        rest.remove_prefix(kBom.size());
    std::optional<char> separator;
    std::size_t fieldCount = 0;
    std::array<std::size_t, kColumns> where{};
    std::map<std::string, std::size_t> lineOfName;
    TestPostsRead read;
    // Blank lines are counted too, so the number in a message is the line's place in the file.
    for (std::size_t number = 1; !rest.empty(); ++number) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        // The last line may have no line end; the lower of the two lengths keeps the removal
        // within the text.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (Trimmed(line).empty())
            continue;
        if (!separator) {
            // Decided once, by whichever of the two comes first in the header: "name;chainage_m"
            // sets a semicolon, and a comma in a later line is then plain text. A header with
            // neither counts as comma separated.
            const std::size_t first = line.find_first_of(",;");
            separator = first == std::string_view::npos ? ',' : line[first];
        }
        Fields fields = SplitFields(line, *separator);
        if (fields.error)
            return Failed(path, number, *fields.error);
        // Zero means the header is still to come. A successful split gives at least one field, so
        // this is true for one line only.
        if (fieldCount == 0) {
            if (auto error = FindColumns(fields.values, where))
                return Failed(path, number, *error);
            fieldCount = fields.values.size();
            continue;
        }
        // Has to come before the count is compared, so that a row such as ";;" passes even under a
        // header of four fields.
        if (AllEmpty(fields.values)) // a spreadsheet's row of nothing but separators
            continue;
        if (fields.values.size() != fieldCount)
            return Failed(path, number,
                          std::to_string(fields.values.size()) +
                              (fields.values.size() == 1 ? " field" : " fields") +
                              " where the header line has " + std::to_string(fieldCount));
        TestPost post;
        if (auto error = ReadPost(fields.values, where, post))
            return Failed(path, number, *error);
        // A failed emplace leaves the first entry alone, so named->second is the line where the
        // name first stood. Names are compared as written: "TP1" and "tp1" are two posts.
        const auto [named, added] = lineOfName.emplace(post.name, number);
        if (!added)
            return Failed(path, number,
                          "the name \"" + post.name + "\" is on line " + std::to_string(named->second) +
                              " already");
        read.posts.push_back(std::move(post));
    }
    if (fieldCount == 0)
        return Failed(path, "has no header line " + std::string(kHeaderText));
    if (read.posts.empty())
        return Failed(path, "names no test post");
    return read;
}

TestPostsRead ReadTestPosts(const std::string& path) {
    std::error_code error;
    // A path that does not exist goes on to fopen, whose errno then gives the reason. The
    // error_code overloads report through error instead of throwing.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
        return Failed(path, "is not a regular file");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {{}, "cannot read '" + path + "': " + std::strerror(errno)};
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may set errno itself.
    const int readError = errno;
    std::fclose(file);
    if (failed)
        return {{}, "cannot read '" + path + "': " + std::strerror(readError)};
    return ReadTestPostsText(text, path);
}

} // namespace kelsit::survey
