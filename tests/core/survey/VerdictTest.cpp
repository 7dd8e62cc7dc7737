// The verdict on a check: nothing judged is empty, not a pass; a recording or
// a folder that could not be read is an error, whatever the rest showed.

#include "survey/Verdict.h"
#include "SurveyFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kelsit;
using namespace kelsit::survey;

namespace {

// The states a path given to the check can be in: with cycles, with cycles and a break, with none,
// with no bytes, and with no file.
enum class File { Walk, WalkWithGap, HeaderOnly, Empty, Missing };

// Makes the file for one state and gives its path. The index is the file's name, so files of one
// case must have different indices or they overwrite each other.
std::string Put(const TempDir& dir, File file, int index) {
    const std::string path = dir.Prefix() + std::to_string(index) + ".rkm";
    SurveyFixture fixture;
    switch (file) {
    case File::Walk:
        return WriteSurvey(dir, std::to_string(index) + ".rkm", fixture.Walk(30));
    // Cycles at seconds 0 to 9 and again from 40, with nothing recorded between.
    case File::WalkWithGap: // a recording gap fails it
        return WriteSurvey(dir, std::to_string(index) + ".rkm", fixture.Walk(10).Pause(30).Walk(10));
    // The untouched fixture still holds the header and the one point its constructor adds, which
    // make no cycle.
    case File::HeaderOnly:
        return WriteSurvey(dir, std::to_string(index) + ".rkm", fixture);
    case File::Empty: // what the logger leaves on power loss
        // Opened and closed at once, which leaves a file of zero bytes. The braces matter: with
        // parentheses this would declare a variable named path and create nothing.
        std::ofstream{path};
        return path;
    case File::Missing:
        return path;
    }
    return path;
}

} // namespace

TEST(VerdictTest, NothingJudgedIsEmptyAndAnythingUnreadIsAnError) {
    // "@0" stands for the first file's path.
    const struct {
        std::vector<File> files;
        bool folderUnreadable;
        Verdict verdict;
        std::string text;
    } cases[] = {
        {{}, false, Verdict::Empty, "empty (0 failing, 0 warnings); no recordings"},
        {{File::HeaderOnly}, false, Verdict::Empty, "empty (0 failing, 0 warnings); no cycles in @0"},
        {{File::Walk}, false, Verdict::Pass, "pass (0 failing, 0 warnings)"},
        {{File::Walk, File::HeaderOnly}, false, Verdict::Pass, "pass (0 failing, 0 warnings)"},
        {{File::WalkWithGap}, false, Verdict::Fail, "fail (1 failing, 0 warnings)"},
        {{File::Empty}, false, Verdict::Error, "error (0 failing, 0 warnings); a file could not be judged"},
        {{File::Walk, File::Missing},
         false,
         Verdict::Error,
         "error (0 failing, 0 warnings); a file could not be judged"},
        {{File::Walk}, true, Verdict::Error, "error (0 failing, 0 warnings); a folder could not be read"},
        {{}, true, Verdict::Error, "error (0 failing, 0 warnings); a folder could not be read"},
        {{File::WalkWithGap, File::Empty},
         true,
         Verdict::Error,
         "error (1 failing, 0 warnings); a folder could not be read, a file could not be judged"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, because names start again at 0.rkm: an earlier case writes
        // 1.rkm, and a later one needs it to be missing.
        TempDir dir;
        std::vector<std::string> paths;
        for (File file : c.files)
            paths.push_back(Put(dir, file, static_cast<int>(paths.size())));
        // CheckSurvey is given file paths only, so an unreadable folder is entered in its result
        // by hand afterwards.
        CheckResult result = CheckSurvey(paths, {}, 1);
        if (c.folderUnreadable)
            result.unreadableFolders = {dir.Prefix() + "locked"};
        std::string text = c.text;
        // paths[0] is touched only when the text holds @0, since some cases have no files at all.
        if (const std::size_t at = text.find("@0"); at != std::string::npos)
            text.replace(at, 2, paths[0]);
        // Error outranks Fail, yet the count stays: the last case has a failing gap and an empty
        // file, and gives error with 1 failing. A recording without cycles beside a good one does
        // not spoil the pass.
        EXPECT_EQ(JudgeVerdict(result), c.verdict) << text;
        EXPECT_EQ(VerdictText(result), text);
    }
}

// The same words open the texts expected of VerdictText above, so a renamed verdict has to change
// in both places.
TEST(VerdictTest, Names) {
    EXPECT_EQ(VerdictName(Verdict::Pass), "pass");
    EXPECT_EQ(VerdictName(Verdict::Fail), "fail");
    EXPECT_EQ(VerdictName(Verdict::Empty), "empty");
    EXPECT_EQ(VerdictName(Verdict::Error), "error");
}
