#include "io/OutputFile.h"
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelsit;

TEST(OutputFile, TextModeLineEndsAndLargeAppends) {
    TempDir dir;
    const std::string path = dir.Prefix() + "out.txt";
    OutputFile file;
    ASSERT_TRUE(file.Create(path));
    file.AppendText("a\nb\r\n\nc");
    const std::string big(3 * OutputFile::kBufferSize + 17, 'x');
    file.Append(big);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadText(path), "a\r\nb\r\r\n\r\nc" + big);
    EXPECT_FALSE(file.Close()); // closing twice is an error, not a success
}

TEST(OutputFile, CreateReplacesAndFailsWhereItCannot) {
    TempDir dir;
    const std::string path = dir.Prefix() + "out.txt";
    WriteBytes(path, std::vector<std::uint8_t>(100, 'o'));
    OutputFile file;
    ASSERT_TRUE(file.Create(path));
    file.Append("new");
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_FALSE(file.Create(dir.Prefix() + "no/such/folder.txt"));
    EXPECT_FALSE(file.Close());
}

// A disk that is full from the start fails the writes; the failure shows at
// the latest on Close.
TEST(OutputFile, FullDiskIsAnError) {
    TempDir dir;
    const ChildEnd end = RunInChild(
        [&] {
            int wrong = 0;
            OutputFile small;
            if (!small.Create(dir.Prefix() + "small.txt"))
                return 100;
            small.Append("one line\r\n");
            wrong |= small.Failed() ? 1 : 0; // still buffered
            wrong |= small.Close() ? 2 : 0;
            OutputFile large;
            if (!large.Create(dir.Prefix() + "large.txt"))
                return 100;
            large.Append(std::string(2 * OutputFile::kBufferSize, 'x'));
            wrong |= large.Failed() ? 0 : 4;
            wrong |= large.Close() ? 8 : 0;
            return wrong;
        },
        FileSizeLimit(0));
    EXPECT_EQ(end.exitStatus, 0);
}

// An output name may already hold a link (to another recording, to a device):
// it is replaced by a regular file, and what it pointed at keeps its bytes.
TEST(OutputFile, CreateReplacesLinksWithoutWritingThroughThem) {
    TempDir dir;
    const std::string victim = dir.Prefix() + "victim.txt";
    WriteBytes(victim, {'k', 'e', 'e', 'p'});
    const std::string symbolic = dir.Prefix() + "symbolic.txt";
    const std::string hard = dir.Prefix() + "hard.txt";
    const std::string toDevice = dir.Prefix() + "device.txt";
    std::filesystem::create_symlink(victim, symbolic);
    std::filesystem::create_hard_link(victim, hard);
    std::filesystem::create_symlink("/dev/null", toDevice);
    for (const std::string& path : {symbolic, hard, toDevice}) {
        SCOPED_TRACE(path);
        OutputFile file;
        ASSERT_TRUE(file.Create(path));
        file.Append("new");
        ASSERT_TRUE(file.Close());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        EXPECT_EQ(ReadText(path), "new");
    }
    EXPECT_EQ(ReadText(victim), "keep");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A FIFO or folder under an output's name is refused at once, never waited on
// or removed.
TEST(OutputFile, CreateRefusesFifosAndFolders) {
    TempDir dir;
    const std::string fifo = dir.Prefix() + "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::filesystem::create_directory(dir.Path() / "folder.txt");
    // An open that waits for a reader ends at the alarm.
    const ChildEnd end = RunInChild(
        [&] {
            OutputFile file;
            return !file.Create(fifo) && !file.Create(dir.Prefix() + "folder.txt") ? 0 : 1;
        },
        {std::nullopt, 10});
    ASSERT_TRUE(end.exitStatus) << "killed by signal " << end.signal;
    EXPECT_EQ(*end.exitStatus, 0);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "folder.txt"));
}

// A file size limit stops writes part-way, as a disk that fills up does.
TEST(OutputFile, WriteStoppedPartWayIsAnError) {
    TempDir dir;
    const std::string path = dir.Prefix() + "out.txt";
    const ChildEnd end = RunInChild(
        [&] {
            OutputFile file;
            if (!file.Create(path))
                return 2;
            file.Append(std::string(150000, 'x'));
            return file.Close() ? 0 : 1;
        },
        FileSizeLimit(100000));
    EXPECT_EQ(end.exitStatus, 1);
}
