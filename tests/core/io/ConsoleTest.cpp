/*
 * Checks that console lines reach the sink whole, and that printing without a sink does no harm.
 * The sink is shared by the whole program, so each test takes its own away before it ends.
 */
#include "io/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace kelsit;

TEST(Console, LinesGoNowhereWithoutSinkAndWholeWithOne) {
    SetConsoleSink({});
    ConsolePrint("lost\r\n");

    std::vector<std::string> lines;
    SetConsoleSink([&](std::string_view line) { lines.emplace_back(line); });
    ConsolePrintf("Unknown record type encountered: %u\r\n", 7u);
    std::string longPath(1000, 'x');
    ConsolePrintf("File: %s\r\n", longPath.c_str());
    // The sink refers to the local vector and must be gone before the vector is.
    SetConsoleSink({});

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Unknown record type encountered: 7\r\n");
    EXPECT_EQ(lines[1], "File: " + longPath + "\r\n");
}

TEST(Console, ConcurrentLinesAreNeverSplit) {
    std::vector<std::string> lines;
    // The vector has no lock here, so the test relies on the console passing on one line at a
    // time.
    SetConsoleSink([&](std::string_view line) { lines.emplace_back(line); });
    auto writer = [](char c) {
        for (int i = 0; i < 200; ++i)
            ConsolePrint(std::string(50, c) + "\r\n");
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    SetConsoleSink({});
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines)
        EXPECT_TRUE(line == std::string(50, 'a') + "\r\n" || line == std::string(50, 'b') + "\r\n");
}
