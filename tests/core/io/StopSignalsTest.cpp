#include "io/StopSignals.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace kelsit;

namespace {

void PreviousHandler(int) {}

} // namespace

// Each signal becomes its number in the pipe instead of ending the process; a
// child process tries it, so a signal that is not caught cannot end the tests.
TEST(StopSignals, CatchesEachSignalWithoutEndingTheProcess) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(SignalName(signal));
        const ChildEnd end = RunInChild([signal] {
            StopSignals signals;
            if (!signals.Catching() || signals.Take() != 0)
                return 1;
            ::raise(signal);
            return signals.Take() == signal && signals.Take() == 0 ? 0 : 2;
        });
        EXPECT_EQ(end.signal, 0);
        EXPECT_EQ(end.exitStatus, 0);
    }
}

// A thread waits for the signal; Interrupt ends its wait without one.
TEST(StopSignals, WaitGivesTheSignalOrZeroOnInterrupt) {
    const ChildEnd end = RunInChild([] {
        StopSignals signals;
        int caught = -1;
        std::thread waiter([&] { caught = signals.Wait(); });
        ::raise(SIGHUP);
        waiter.join();
        int interrupted = -1;
        std::thread another([&] { interrupted = signals.Wait(); });
        signals.Interrupt();
        another.join();
        return caught == SIGHUP && interrupted == 0 ? 0 : 1;
    });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitStatus, 0);
}

// Once it goes, the signals act as before; only one catches at a time, and a
// later one does not take what an earlier one left unread.
TEST(StopSignals, PutsBackWhatTheSignalsDidBefore) {
    const ChildEnd end = RunInChild([] {
        struct sigaction previous = {};
        previous.sa_handler = PreviousHandler;
        sigemptyset(&previous.sa_mask);
        ::sigaction(SIGTERM, &previous, nullptr);
        {
            StopSignals signals;
            StopSignals second;
            if (!signals.Catching() || second.Catching())
                return 1;
            ::raise(SIGTERM);
        }
        struct sigaction now = {};
        ::sigaction(SIGTERM, nullptr, &now);
        if (now.sa_handler != PreviousHandler)
            return 2;
        StopSignals later;
        return later.Catching() && later.Take() == 0 ? 0 : 3;
    });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitStatus, 0);
}

TEST(StopSignals, WhatTheProgramSays) {
    EXPECT_EQ(SignalExitStatus(SIGTERM), 143);
    EXPECT_EQ(SignalExitStatus(SIGHUP), 129);
    EXPECT_EQ(SignalExitStatus(SIGINT), 130);
    EXPECT_EQ(StoppedBySignalText(SIGTERM, ""), "stopped by SIGTERM");
    EXPECT_EQ(
        StoppedBySignalText(SIGHUP, "/media/RKM1/S0000001/DRVX0001.rkm"),
        "stopped by SIGHUP: '/media/RKM1/S0000001/DRVX0001.rkm' was cut short, its CSV files are removed "
        "and it stays where it was");
    EXPECT_EQ(
        StoppedBySignalText(SIGINT, "a.rkm"),
        "stopped by SIGINT: 'a.rkm' was cut short, its CSV files are removed and it stays where it was");
    EXPECT_EQ(SignalName(SIGUSR1), "signal " + std::to_string(SIGUSR1));
}
