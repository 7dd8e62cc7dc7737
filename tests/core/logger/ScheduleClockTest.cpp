#include "logger/ScheduleClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelsit;

namespace {

// Sets TZ for one test and puts the previous value back.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> m_old;
};

// The offset a new process computes in zone, optionally after a localtime call.
std::string ProbeOffset(const char* zone, bool afterLocaltime) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string probe = KELSIT_CLOCK_OFFSET_PROBE;
    std::string mode = afterLocaltime ? "after-localtime" : "fresh";
    std::string tz = std::string("TZ=") + zone;
    char* argv[] = {probe.data(), mode.data(), nullptr};
    char* envp[] = {tz.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, probe.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (spawned != 0)
        return "no probe";
    int status = 0;
    ::waitpid(child, &status, 0);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

TEST(ScheduleClock, OffsetIsStandardTimePlusAnHourForAnySummerRule) {
    const struct {
        const char* zone;
        std::int64_t offset;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 7200}, // an hour east with summer time: +2 h all year
        {"XST-5:30", 19800},                  // no summer time
        {"UTC0", 0},
        {"EST5EDT,M3.2.0,M11.1.0", -14400}, // west of Greenwich
        {"HST10", -36000},
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", 46800},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.zone);
        EXPECT_EQ(ComputeClockOffset(), c.offset) << c.zone;
    }
}

TEST(ScheduleClock, RealZonesGiveTheSameOffsetInAFreshProcessAndAfterLocaltime) {
    const struct {
        const char* zone;
        const char* offset;
    } cases[] = {
        {"Asia/Tokyo", "32400"},         // once had summer time, none today: +9 h
        {"Asia/Kolkata", "19800"},       // +5:30, none today
        {"Asia/Shanghai", "28800"},      // +8, none today
        {"Europe/Moscow", "10800"},      // +3, none today
        {"America/Sao_Paulo", "-10800"}, // -3, none since 2019
        {"Europe/Dublin", "3600"},       // GMT in winter (stored as negative summer time), one hour in summer
        {"Europe/Berlin", "7200"},       // +1 with summer time
        {"Australia/Sydney", "39600"},   // +10 with summer time in the southern summer
        {"America/New_York", "-14400"},  // -5 with summer time
        {"UTC", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProbeOffset(c.zone, false), c.offset) << c.zone << " in a fresh process";
        EXPECT_EQ(ProbeOffset(c.zone, true), c.offset) << c.zone << " after a localtime call";
    }
}

TEST(ScheduleClock, NowIsUtcPlusOffset) {
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t now = ScheduleClockNow(7200);
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(now, before + 7200);
    EXPECT_LE(now, after + 7200);
}
