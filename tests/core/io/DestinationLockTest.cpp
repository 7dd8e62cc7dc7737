/*
 * Checks that one run at a time can hold a destination folder, marked by a lock file inside it.
 * The holder's own thread may lock again, while other threads and processes are told InUse. The
 * lock goes with its object, so the tests use scopes to decide when it is given back.
 */
#include "io/DestinationLock.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

// The async policy forces a second thread, which matters because the holding thread would be let
// in. The lock is local to that thread's function, so it is gone again when get returns.
DestinationLockOutcome AcquireOnOtherThread(const std::string& prefix) {
    return std::async(std::launch::async,
                      [&] {
                          DestinationLock lock;
                          return lock.Acquire(prefix);
                      })
        .get();
}

} // namespace

TEST(DestinationLock, HeldLockKeepsOtherThreadsOutButNotItsOwnNestedUse) {
    TempDir dest;
    {
        DestinationLock run;
        ASSERT_EQ(run.Acquire(dest.Prefix()), DestinationLockOutcome::Locked);
        EXPECT_TRUE(fs::is_regular_file(dest.Path() / kDestinationLockName));
        {
            // The same folder under another spelling is the same folder.
            DestinationLock conversion;
            EXPECT_EQ(conversion.Acquire(dest.Prefix() + "./"), DestinationLockOutcome::Locked);
        }
        // The nested lock has ended by now, and its end must not have freed the outer one.
        EXPECT_EQ(AcquireOnOtherThread(dest.Prefix()), DestinationLockOutcome::InUse);
    }
    EXPECT_FALSE(fs::exists(dest.Path() / kDestinationLockName)); // no clutter once free
    EXPECT_EQ(AcquireOnOtherThread(dest.Prefix()), DestinationLockOutcome::Locked);
}

// Another process holds the folder; once it is killed, the lock is free again.
TEST(DestinationLock, OtherProcessHoldsItUntilItDies) {
    TempDir dest;
    // The child sends one byte once it has tried the lock, so the parent's read waits until the
    // folder is really held.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DestinationLock lock;
        const char outcome = lock.Acquire(dest.Prefix()) == DestinationLockOutcome::Locked ? 'L' : 'F';
        if (::write(ready[1], &outcome, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char outcome = 0;
    ASSERT_EQ(::read(ready[0], &outcome, 1), 1);
    EXPECT_EQ(outcome, 'L');
    DestinationLock lock;
    EXPECT_EQ(lock.Acquire(dest.Prefix()), DestinationLockOutcome::InUse);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(fs::exists(dest.Path() / kDestinationLockName)); // left by the killed holder
    // The same object can try again after InUse, and the file left behind does not count as a held
    // lock.
    EXPECT_EQ(lock.Acquire(dest.Prefix()), DestinationLockOutcome::Locked);
}

TEST(DestinationLock, LinkUnderItsNameIsNotFollowed) {
    TempDir dest;
    TempDir elsewhere;
    const fs::path victim = elsewhere.Path() / "victim";
    WriteBytes(victim, {'k', 'e', 'e', 'p'});
    fs::create_symlink(victim, dest.Path() / kDestinationLockName);
    {
        DestinationLock lock;
        ASSERT_EQ(lock.Acquire(dest.Prefix()), DestinationLockOutcome::Locked);
        // symlink_status looks at the entry itself, so this shows that the link was replaced by a
        // real file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest.Path() / kDestinationLockName)));
    }
    EXPECT_EQ(ReadText(victim), "keep");
}

TEST(DestinationLock, MissingFolderFailsWithAReason) {
    TempDir dest;
    DestinationLock lock;
    EXPECT_EQ(lock.Acquire(dest.Prefix() + "missing/"), DestinationLockOutcome::Failed);
    EXPECT_NE(lock.FailureReason().find("No such file or directory"), std::string::npos)
        << lock.FailureReason();
}
