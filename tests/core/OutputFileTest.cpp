/*
 * Checks OutputFile against real files: the bytes that reach the disk, and the point at which a
 * failed write shows. Small appends stay in a buffer, so an error may surface only on Close, whose
 * result each test therefore looks at. Failures come from a bad path, a full device and a file
 * size limit.
 */
#include "OutputFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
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
    // AppendText puts a \r before every \n, even one that already has it, so "b\r\n" becomes
    // "b\r\r\n"; Append leaves its bytes alone.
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

// A full device fails the writes; the failure shows at the latest on Close.
TEST(OutputFile, FullDiskIsAnError) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    OutputFile small;
    ASSERT_TRUE(small.Create("/dev/full"));
    small.Append("one line\r\n");
    EXPECT_FALSE(small.Failed()); // still buffered
    EXPECT_FALSE(small.Close());

    OutputFile large;
    ASSERT_TRUE(large.Create("/dev/full"));
    // Twice the buffer's size cannot all be held back, so a write has to fail before Close.
    large.Append(std::string(2 * OutputFile::kBufferSize, 'x'));
    EXPECT_TRUE(large.Failed());
    EXPECT_FALSE(large.Close());
}

// A file size limit stops writes part-way, as a disk that fills up does.
TEST(OutputFile, WriteStoppedPartWayIsAnError) {
    TempDir dir;
    const std::string path = dir.Prefix() + "out.txt";
    // The size limit and the ignored signal apply to a whole process, so a child takes them on.
    // Ignoring SIGXFSZ makes the write return an error where the signal would end the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile file;
        if (!file.Create(path))
            ::_exit(2);
        file.Append(std::string(150000, 'x'));
        ::_exit(file.Close() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1 means Close reported the failure; 2 would mean the file was never created.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}
