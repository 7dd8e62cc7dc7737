#include "io/DirectorySearch.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace kelsit;

TEST(DirectorySearch, LoggerPatternsFollowTheDriveNameRules) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"S0000001", "S???????.", true},
        {"s0000001", "S???????.", true}, // case ignored
        {"S", "S???????.", true},        // question marks may match nothing at the end
        {"S12", "S???????.", true},
        {"S00000001", "S???????.", false}, // eight characters after the S
        {"S0000001.", "S???????.", false}, // a dot makes an extension, even an empty one
        {"S0000001.d", "S???????.", false},
        {"T0000001", "S???????.", false},
        {"schedule", "S???????.", true}, // the logger's own folders match too
        {"state", "S???????.", true},
        {"settings", "S???????.", true},
        {"stations1", "S???????.", false},
        {".", "S???????.", false},
        {"..", "S???????.", false},
        {"DRVX0001.rkm", "DRVX????.rkm", true},
        {"drvx0001.RKM", "DRVX????.rkm", true},
        {"DRVX.rkm", "DRVX????.rkm", true},
        {"DRVX12.rkm", "DRVX????.rkm", true},
        {"DRVX00001.rkm", "DRVX????.rkm", false},
        {"DRVX0001.rk", "DRVX????.rkm", false},
        {"DRVX0001.rkmx", "DRVX????.rkm", false},
        {"DRVX0001", "DRVX????.rkm", false},
        {"DRVX0001.rkm.bak", "DRVX????.rkm", false},
        {"DRV0001.rkm", "DRVX????.rkm", false},
        {"XDRVX001.rkm", "DRVX????.rkm", false},
        // A question mark stands for one UTF-8 character, however many bytes it takes.
        {"S\u00e9\u00e9\u00e9\u00e9", "S???????.", true},                          // 5 characters, 9 bytes
        {"S\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "S???????.", true},        // 7 after the S
        {"S\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "S???????.", false}, // 8 after the S
        {"S\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac", "S???????.", true},        // three bytes each
        {"S\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", "S???????.", true},
        {"DRVX\u00e9\u00e9\u00e9\u00e9.rkm", "DRVX????.rkm", true},
        {"DRVX0001.\u00e9km", "DRVX????.rkm", false},
        // Bytes that are no valid UTF-8 count one each.
        {"S\xff\xfe\xff\xfe\xff\xfe\xff", "S???????.", true},
        {"S\xff\xfe\xff\xfe\xff\xfe\xff\xfe", "S???????.", false},
        {"S\xc3", "S???????.", true},                              // a sequence cut short
        {"S\xc0\xaf\xc0\xaf\xc0\xaf\xc0\xaf", "S???????.", false}, // overlong forms: 8 bytes, 8 characters
        {"S\xed\xa0\x80\xed\xa0\x80\xed\xa0", "S???????.", false}, // surrogates: 8 bytes, 8 characters
        {"S\xe9\xe9\xe9\xe9\xe9\xe9\xe9", "S???????.", true},      // Latin-1 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesSearchPattern(c.name, c.pattern), c.matches) << c.name << " vs " << c.pattern;
}

TEST(DirectorySearch, YieldsMatchesInListingOrderWithDirectoryFlag) {
    TempDir root;
    const std::set<std::string> folders = {"S0000001", "s0000002", "S", "S1234567"};
    const std::set<std::string> files = {"S0000009", "S7"};
    for (const auto& name : folders)
        std::filesystem::create_directory(root.Path() / name);
    for (const auto& name : files)
        WriteBytes(root.Path() / name, {1});
    for (const char* other : {"T0000001", "S00000003", "S0000004.d"})
        std::filesystem::create_directory(root.Path() / other);
    WriteBytes(root.Path() / "S0000005.txt", {1});

    // The listing's own order, whatever the file system makes of it.
    std::vector<std::string> listed;
    DIR* dir = ::opendir(root.Path().c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (folders.count(name) || files.count(name))
            listed.push_back(name);
    }
    ::closedir(dir);

    DirectorySearch search(root.Prefix() + "S???????.");
    std::vector<std::string> found;
    DirectoryEntry entry;
    while (search.Next(entry)) {
        found.push_back(entry.name);
        EXPECT_EQ(entry.isDirectory, folders.count(entry.name) == 1) << entry.name;
    }
    EXPECT_FALSE(search.Failed());
    EXPECT_EQ(found, listed);
}

TEST(DirectorySearch, MissingFolderIsAFailureNotAnEmptyListing) {
    TempDir root;
    DirectorySearch missing(root.Prefix() + "gone/DRVX????.rkm");
    DirectoryEntry entry;
    EXPECT_FALSE(missing.Next(entry));
    EXPECT_TRUE(missing.Failed());

    DirectorySearch empty(root.Prefix() + "DRVX????.rkm");
    EXPECT_FALSE(empty.Next(entry));
    EXPECT_FALSE(empty.Failed());
}
