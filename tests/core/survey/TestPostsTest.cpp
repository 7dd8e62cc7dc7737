// Reading a file of test posts: the dress a spreadsheet or a hand gives the
// file is accepted, every number is a plain decimal whatever the locale, and
// any fault is refused with the file, the line and what is wrong.

#include "survey/TestPosts.h"

#include "ProcessLocale.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace kelsit::survey;

namespace {

// Writes text as posts.csv and gives its path. Binary mode keeps CR LF and the BOM byte for byte,
// and the temporary stream closes at the end of its statement, so the file is complete before the
// path is returned. Each call in the same folder replaces the previous file, so read it before
// writing the next.
std::string Written(const TempDir& dir, const std::string& text) {
    const std::string path = dir.Prefix() + "posts.csv";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

// A text in one dress, with the posts that reading it must give in file order; what names the
// dress in a failure message.
struct GoodFile {
    const char* what;
    std::string text;
    std::vector<TestPost> posts;
};

// The first three dresses must all give exactly these posts, so a change here has to be made in
// their texts as well.
const std::vector<TestPost> kTwoPosts = {{"TP1", 100, 52.1, -1.25}, {"TP2", 250.5, 52.2, -1.3}};

// Built on each call, once the tests run, so kTwoPosts is already initialized when it is copied.
// In the BOM case the escape \xBF ends only because the n of name is no hex digit; a header
// starting with a letter from a to f would be drawn into it and need a split literal.
std::vector<GoodFile> GoodFiles() {
    return {
        {"commas", "name,chainage_m,latitude,longitude\nTP1,100,52.1,-1.25\nTP2,250.5,52.2,-1.3\n",
         kTwoPosts},
        {"semicolons, BOM, CRLF and a blank line",
         "\xEF\xBB\xBFname;chainage_m;latitude;longitude\r\nTP1;100;52.1;-1.25\r\n\r\nTP2;250.5;52.2;-1."
         "3\r\n",
         kTwoPosts},
        {"no line end at the end, a row of separators, spaces around fields",
         "name,chainage_m,latitude,longitude\n TP1 , 100,52.1 ,-1.25\n,,,\nTP2,250.5,52.2,-1.3", kTwoPosts},
        {"quoted names with separators and quotes inside, columns in another order, one more column",
         "Latitude,longitude,NAME,chainage_m,note\n"
         "52.1,-1.25,\"TP \"\"1\"\", north\",100,x\n"
         "\"52.2\",-1.3,\"TP2\",250.5,\n",
         {{"TP \"1\", north", 100, 52.1, -1.25}, {"TP2", 250.5, 52.2, -1.3}}},
        {"the ends of every range, '.5' and '5.'",
         "name;chainage_m;latitude;longitude\nA;0;-90;-180\nB;999999;90;180\nC;.5;5.;-.5\n",
         {{"A", 0, -90, -180}, {"B", 999999, 90, 180}, {"C", 0.5, 5, -0.5}}},
    };
}

// The ASSERT lines leave only this function, so the caller's loop still tries the remaining
// dresses. The size check has to come before the loop, which indexes both lists by the expected
// count.
void ExpectRead(const TempDir& dir, const GoodFile& file) {
    SCOPED_TRACE(file.what);
    const TestPostsRead read = ReadTestPosts(Written(dir, file.text));
    ASSERT_EQ(read.error, std::nullopt);
    ASSERT_EQ(read.posts.size(), file.posts.size());
    for (std::size_t i = 0; i < file.posts.size(); ++i) {
        EXPECT_EQ(read.posts[i].name, file.posts[i].name);
        // Compared exactly, not within a tolerance: the reader must arrive at the same double as
        // the compiler does for the literal, such as 250.5 or 52.1.
        EXPECT_EQ(read.posts[i].chainage, file.posts[i].chainage);
        EXPECT_EQ(read.posts[i].latitude, file.posts[i].latitude);
        EXPECT_EQ(read.posts[i].longitude, file.posts[i].longitude);
    }
}

} // namespace

TEST(TestPostsTest, ReadsPostsInEveryDress) {
    const TempDir dir;
    for (const GoodFile& file : GoodFiles())
        ExpectRead(dir, file);
}

TEST(TestPostsTest, ReadsTheSameInADecimalCommaLocale) {
    const ScopedProcessLocale german(kDecimalCommaLocale);
    // Without the locale in place the rest would run with a decimal point and pass without showing
    // anything, so the test stops here.
    ASSERT_TRUE(german.Set()) << kDecimalCommaLocale << " is not installed; ./test.sh generates it";
    const TempDir dir;
    for (const GoodFile& file : GoodFiles())
        ExpectRead(dir, file);
    // A decimal comma stays refused, as in every other locale.
    const TestPostsRead read =
        ReadTestPosts(Written(dir, "name;chainage_m;latitude;longitude\nTP1;100;52,1;-1.25\n"));
    // The message is dereferenced next, so the test must stop if the file was accepted. Semicolons
    // separate the fields here, so 52,1 arrives as one field and is refused as a number, not for
    // the count of fields.
    ASSERT_TRUE(read.error);
    EXPECT_NE(read.error->find("line 2: latitude \"52,1\" is not a plain decimal number from -90 to 90"),
              std::string::npos);
}

TEST(TestPostsTest, RefusesAFaultNamingFileAndLine) {
    const char* header = "name,chainage_m,latitude,longitude\n";
    const struct {
        std::string text;
        std::string error; // after the file's name
    } cases[] = {
        {std::string(header) + "TP1,100,52.1,-1.25\nTP2,200,\"52,1\",-1.3\n",
         "line 3: latitude \"52,1\" is not a plain decimal number from -90 to 90"},
        {"name;chainage_m;latitude;longitude\n\nTP1;100;52,1;-1.25\n",
         "line 3: latitude \"52,1\" is not a plain decimal number from -90 to 90"},
        // A decimal comma left unquoted splits the number in two.
        {std::string(header) + "TP1,100,52,1,-1.25\n", "line 2: 5 fields where the header line has 4"},
        {std::string(header) + "TP1,100,52.1\n", "line 2: 3 fields where the header line has 4"},
        {std::string(header) + "TP1;100;52.1;-1.25\n", "line 2: 1 field where the header line has 4"},
        {std::string(header) + "TP1,100,95,-1.25\n", "line 2: latitude \"95\" is not from -90 to 90"},
        {std::string(header) + "TP1,100,52.1,-180.5\n",
         "line 2: longitude \"-180.5\" is not from -180 to 180"},
        {std::string(header) + "TP1,100,52.1,\n",
         "line 2: longitude \"\" is not a plain decimal number from -180 to 180"},
        {std::string(header) + "TP1,1e3,52.1,-1.25\n",
         "line 2: chainage_m \"1e3\" is not a plain decimal number from 0 to 999999"},
        {std::string(header) + "TP1,-5,52.1,-1.25\n", "line 2: chainage_m \"-5\" is not from 0 to 999999"},
        {std::string(header) + "TP1,1000000,52.1,-1.25\n",
         "line 2: chainage_m \"1000000\" is not from 0 to 999999"},
        {std::string(header) + "TP1,100,52.1,-1.25\nTP2,200,52.2,-1.3\nTP1,300,52.3,-1.35\n",
         "line 4: the name \"TP1\" is on line 2 already"},
        {std::string(header) + " ,100,52.1,-1.25\n", "line 2: the name is empty"},
        {std::string(header) + "\"TP1,100,52.1,-1.25\n", "line 2: a quoted field does not end on its line"},
        {std::string(header) + "\"TP\"1,100,52.1,-1.25\n",
         "line 2: text follows the closing quote of \"TP\""},
        {"name,chainage,latitude,longitude\nTP1,100,52.1,-1.25\n",
         "line 1: no column chainage_m (the header line is name,chainage_m,latitude,longitude)"},
        {"\n\nname;chainage_m;latitude\n",
         "line 3: no column longitude (the header line is name,chainage_m,latitude,longitude)"},
        {"name,chainage_m,latitude,longitude,LATITUDE\n", "line 1: the column latitude is named twice"},
        {std::string(header) + "\r\n\r\n", "names no test post"},
        {"\xEF\xBB\xBF\r\n", "has no header line name,chainage_m,latitude,longitude"},
        {"", "has no header line name,chainage_m,latitude,longitude"},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        const std::string path = Written(dir, c.text);
        const TestPostsRead read = ReadTestPosts(path);
        // Comparing the optional with a string also fails when there is no error at all, so an
        // accepted file cannot slip through.
        EXPECT_EQ(read.error, "'" + path + "' " + c.error) << c.text;
        EXPECT_TRUE(read.posts.empty()) << c.text;
    }
}

TEST(TestPostsTest, RefusesWhatIsNoReadableFile) {
    const TempDir dir;
    const std::string missing = dir.Prefix() + "missing.csv";
    // The last part is the system's own text for a file that does not exist, so this expects
    // untranslated system messages.
    EXPECT_EQ(ReadTestPosts(missing).error, "cannot read '" + missing + "': No such file or directory");
    // On Linux a directory can be opened for reading, so a failed open alone would not tell it
    // from a file; it has a message of its own.
    EXPECT_EQ(ReadTestPosts(dir.Path().string()).error,
              "'" + dir.Path().string() + "' is not a regular file");
}
