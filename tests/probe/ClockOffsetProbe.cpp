// Prints the schedule clock offset as a fresh process computes it, for the
// tests that need real zone names without any earlier time-zone state.
// With "after-localtime", a localtime call runs first.

#include "logger/ScheduleClock.h"

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "after-localtime") == 0) {
        const std::time_t now = std::time(nullptr);
        std::localtime(&now);
    }
    std::printf("%lld\n", static_cast<long long>(kelsit::ComputeClockOffset()));
    return 0;
}
