/*
 * Pins down the 105-byte schedule file: its name, its byte layout, the ranges a schedule is
 * brought into before it is stored, and the outcome of failed reads and writes. In one direction
 * settings go through WriteScheduleFile and the bytes on disk are compared with bytes spelled out
 * in hex; in the other, crafted bytes are placed with WriteBytes and read by ReadScheduleFile.
 * kDefaultFile and DefaultsAt(kStart) are two forms of the same schedule, so a changed default,
 * offset or flag bit shows up as a mismatch between them. Cases that could block or need a process
 * limit run through RunInChild.
 */
#include "logger/ScheduleFile.h"
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelsit;
namespace fs = std::filesystem;

namespace {

// Bytes written out as hex pairs, the way the layout table lists them.
std::vector<std::uint8_t> Hex(const std::string& text) {
    // Extraction splits on blanks only, so adjacent string literals need a blank at the seam.
    // Without it "30" and "20" would join to "3020", which the cast cuts to the single byte 0x20.
    std::istringstream in(text);
    std::vector<std::uint8_t> bytes;
    for (std::string pair; in >> pair;)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    return bytes;
}

std::vector<std::uint8_t> Zeros(std::size_t count) {
    // Parentheses give count elements of value 0; braces would ask for a list made of count and 0.
    return std::vector<std::uint8_t>(count, 0);
}

// Concatenates the parts in the order given, so the position of a part in the call fixes its file
// offset.
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Its time of day is 53767 s (14 * 3600 + 56 * 60 + 7), the number the JoinDateAndTime cases use.
constexpr std::int64_t kStart = 1397919367; // 2014-04-19 14:56:07 on the schedule clock
// Midnight of 2000-01-01 and the zero point of the stored start field. For kStart the field holds
// 1397919367 - 946684800 = 451234567, or 0x1AE54B07, written low byte first as 07 4B E5 1A.
constexpr std::int64_t k2000 = 946684800;

// Moves the end along with the start, keeping the 28800 s (8 h) that kDefaultFile stores as the
// duration. The other fields keep the values ScheduleSettings gives itself.
ScheduleSettings DefaultsAt(std::int64_t start) {
    ScheduleSettings settings;
    settings.scheduleStart = start;
    settings.scheduleEnd = start + 28800;
    return settings;
}

// The default schedule starting at kStart, byte for byte.
const std::vector<std::uint8_t> kDefaultFile = Join({
    Hex("44 52 4B 53"),             // DRKS
    Hex("07 4B E5 1A"),             // 451234567 s after 2000-01-01
    Hex("80 70 00 00"),             // 28800 s
    Hex("88 13 E8 03"),             // cycle 5000, off 1000
    Hex("0D"),                      // schedule, datalogger, digital filter
    Hex("00 00 00 00 00 00 00 00"), // station series, chainage
    Hex("64 00 64 00 3C 00 00"),    // offsets 100, 100, fast acquisition 60, range 0
    Hex("47 65 6E 65 72 61 6C 20 6E 6F 74 65 73 20 61 72 65 61 2C 20 6D 61 78 69 6D 75 6D 20 36 30 "
        "20 63 68 61 72 73 2E"), // "General notes area, maximum 60 chars."
    Zeros(36),                   // offsets 69 to 104
});

// Gives each test its own temporary folder with a schedule subfolder in it, since gtest builds a
// new fixture object for every test.
class ScheduleFileTest : public ::testing::Test {
  protected:
    // The writer does not make this folder itself: without it a write ends in CannotOpen, as
    // MissingFolderCannotOpenAndCreatesNothing checks.
    void SetUp() override { fs::create_directory(m_temp.Path() / "schedule"); }
    // Builds the path with the function under test, whose exact result NamesAndPaths checks
    // against literal strings.
    std::string PathOf(const std::string& name) const { return ScheduleFilePath(m_temp.Prefix(), name); }

    TempDir m_temp;
};

} // namespace

TEST(ScheduleFileNames, NamesAndPaths) {
    const char* names[] = {"sch0.bin", "sch1.bin", "sch2.bin", "sch3.bin",
                           "sch4.bin", "sch5.bin", "sch6.bin", "sch7.bin"};
    for (std::uint8_t n = 0; n < 8; ++n)
        EXPECT_EQ(ScheduleFileName(n), names[n]);
    // The root is expected to bring its own trailing slash; only "schedule/" and the name are
    // added.
    EXPECT_EQ(ScheduleFilePath("/media/crew/RKM1/", "sch3.bin"), "/media/crew/RKM1/schedule/sch3.bin");
    EXPECT_EQ(ScheduleFilePattern("/media/crew/RKM1/"), "/media/crew/RKM1/schedule/sch*.bin");
}

TEST(ScheduleSettingsDefaults, MatchTheEditorDefaults) {
    const ScheduleSettings s;
    EXPECT_EQ(s.cycleTimeMs, 5000u);
    EXPECT_EQ(s.offTimeMs, 1000u);
    EXPECT_FALSE(s.daily);
    EXPECT_TRUE(s.scheduleEnabled);
    EXPECT_TRUE(s.dataloggerEnabled);
    EXPECT_EQ(s.stationSeriesNumber, 0u);
    EXPECT_EQ(s.chainageMeters, 0u);
    EXPECT_EQ(s.onOffsetMs, 100u);
    EXPECT_EQ(s.offOffsetMs, 100u);
    EXPECT_EQ(s.fastAcquisitionMinutes, 60u);
    EXPECT_EQ(s.meterRange, 0);
    EXPECT_TRUE(s.digitalFilterEnabled);
    EXPECT_FALSE(s.bluetoothEnabled);
    EXPECT_FALSE(s.cycleStartsWithOnTime);
    EXPECT_EQ(s.notes, "General notes area, maximum 60 chars.");
}

TEST(JoinDateAndTime, TakesDateOfOneAndTimeOfDayOfOther) {
    // The date part is the first argument cut down to midnight, the time part is the second
    // argument modulo 86400. In the last row 5 s past midnight is dropped and 7200 s is added
    // instead, because k2000 is itself a midnight.
    const struct {
        std::int64_t date, time, joined;
    } cases[] = {
        {kStart, kStart, kStart},
        {kStart, 0, kStart - 53767},             // midnight of 2014-04-19
        {kStart, 86399, kStart - 53767 + 86399}, // last second of that day
        {0, kStart, 53767},                      // 1970-01-01 14:56:07
        {k2000 + 86400 * 3 + 5, k2000 + 7200, k2000 + 86400 * 3 + 7200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinDateAndTime(c.date, c.time), c.joined) << c.date << " " << c.time;
}

TEST(NormalizeSchedule, BringsFieldsIntoStoredRanges) {
    // The duration is held between 0 and 599940 s (9999 minutes), or 86400 s for a daily schedule.
    // Cycle time is capped at 60000 ms, then off time at the cycle, and the on time is what
    // remains. An offset may equal its part of the cycle; above that it becomes one less than the
    // part, or 0 when the part is 0. With cycle 5000 and off 1000 the on time is 4000, so an on
    // offset of 4000 stays and 4001 becomes 3999.
    const struct {
        const char* name;
        std::int64_t endAfterStart;
        bool daily;
        std::uint32_t cycle, off, onOffset, offOffset;
        std::int64_t expectedEndAfterStart;
        std::uint32_t expectedCycle, expectedOff, expectedOnOffset, expectedOffOffset;
    } cases[] = {
        {"defaults unchanged", 28800, false, 5000, 1000, 100, 100, 28800, 5000, 1000, 100, 100},
        {"end before start", -1, false, 5000, 1000, 100, 100, 0, 5000, 1000, 100, 100},
        {"end long before start", -86400 * 400, false, 5000, 1000, 100, 100, 0, 5000, 1000, 100, 100},
        {"9999 minutes stays", 599940, false, 5000, 1000, 100, 100, 599940, 5000, 1000, 100, 100},
        {"9999 minutes and 1 s", 599941, false, 5000, 1000, 100, 100, 599940, 5000, 1000, 100, 100},
        {"daily 24 h stays", 86400, true, 5000, 1000, 100, 100, 86400, 5000, 1000, 100, 100},
        {"daily 24 h 1 s", 86401, true, 5000, 1000, 100, 100, 86400, 5000, 1000, 100, 100},
        {"daily 3 days", 3 * 86400, true, 5000, 1000, 100, 100, 86400, 5000, 1000, 100, 100},
        {"daily 23:59:59 stays", 86399, true, 5000, 1000, 100, 100, 86399, 5000, 1000, 100, 100},
        {"not daily 24 h 1 s", 86401, false, 5000, 1000, 100, 100, 86401, 5000, 1000, 100, 100},
        {"cycle 60000 stays", 0, false, 60000, 1000, 100, 100, 0, 60000, 1000, 100, 100},
        {"cycle 60001", 0, false, 60001, 1000, 100, 100, 0, 60000, 1000, 100, 100},
        {"cycle 65535 and off above it", 0, false, 65535, 65535, 100, 100, 0, 60000, 60000, 0, 100},
        {"on offset equal to on time", 0, false, 5000, 1000, 4000, 100, 0, 5000, 1000, 4000, 100},
        {"on offset one above on time", 0, false, 5000, 1000, 4001, 100, 0, 5000, 1000, 3999, 100},
        {"off offset equal to off time", 0, false, 5000, 1000, 100, 1000, 0, 5000, 1000, 100, 1000},
        {"off offset one above off time", 0, false, 5000, 1000, 100, 1001, 0, 5000, 1000, 100, 999},
        {"off above cycle: no on time", 0, false, 5000, 6000, 100, 100, 0, 5000, 5000, 0, 100},
        {"off time 0", 0, false, 5000, 0, 100, 100, 0, 5000, 0, 100, 0},
        {"cycle 0", 0, false, 0, 0, 5, 5, 0, 0, 0, 0, 0},
        {"on time 1", 0, false, 1001, 1000, 1, 1000, 0, 1001, 1000, 1, 1000},
        {"on time 1, offset 2", 0, false, 1001, 1000, 2, 1000, 0, 1001, 1000, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleSettings s = DefaultsAt(kStart);
        s.scheduleEnd = kStart + c.endAfterStart;
        s.daily = c.daily;
        s.cycleTimeMs = c.cycle;
        s.offTimeMs = c.off;
        s.onOffsetMs = c.onOffset;
        s.offOffsetMs = c.offOffset;
        NormalizeSchedule(s);
        // The start is the fixed point: an end out of range is moved, the start is not.
        EXPECT_EQ(s.scheduleStart, kStart);
        EXPECT_EQ(s.scheduleEnd - s.scheduleStart, c.expectedEndAfterStart);
        EXPECT_EQ(s.cycleTimeMs, c.expectedCycle);
        EXPECT_EQ(s.offTimeMs, c.expectedOff);
        EXPECT_EQ(s.onOffsetMs, c.expectedOnOffset);
        EXPECT_EQ(s.offOffsetMs, c.expectedOffOffset);
    }
}

TEST(NormalizeSchedule, CutsNoteToSixtyBytes) {
    const std::string sixty(60, 'n');
    // The lengths 0, 59, 60, 61 and 70 surround the limit. substr returns a shorter note whole, so
    // one expectation serves for all of them.
    for (const std::string& note :
         {std::string(), std::string(59, 'n'), sixty, sixty + "x", sixty + "0123456789"}) {
        ScheduleSettings s;
        s.notes = note;
        NormalizeSchedule(s);
        EXPECT_EQ(s.notes, note.substr(0, 60));
    }
}

TEST(NormalizeSchedule, ExtremeCountsDoNotOverflow) {
    ScheduleSettings s;
    // The plain difference end - start does not fit in 64 signed bits here, so the limit has to be
    // applied without computing it. After normalising, the subtraction in the check is small
    // enough.
    s.scheduleStart = std::numeric_limits<std::int64_t>::min();
    s.scheduleEnd = std::numeric_limits<std::int64_t>::max();
    NormalizeSchedule(s);
    EXPECT_EQ(s.scheduleEnd - s.scheduleStart, 599940);

    // The reverse extreme: the end lies before the start, so it is raised to the start and the
    // duration becomes 0.
    s.scheduleStart = std::numeric_limits<std::int64_t>::max();
    s.scheduleEnd = std::numeric_limits<std::int64_t>::min();
    NormalizeSchedule(s);
    EXPECT_EQ(s.scheduleEnd, s.scheduleStart);
}

TEST_F(ScheduleFileTest, DefaultScheduleIsExactly105KnownBytes) {
    // Guards the expected bytes themselves, so a slip in the hex table is reported as such and not
    // as a writer error.
    ASSERT_EQ(kDefaultFile.size(), 105u);
    const std::string path = PathOf(ScheduleFileName(1));
    ASSERT_EQ(WriteScheduleFile(path, DefaultsAt(kStart)).outcome, SmallFileWrite::Written);
    EXPECT_EQ(ReadBytes(path), kDefaultFile);
}

TEST_F(ScheduleFileTest, EveryFieldInItsPlace) {
    // Gives each field a value that differs from its default, apart from daily, so a field that is
    // swapped, dropped or left at its default changes the bytes. The values also sit within the
    // ranges of NormalizeSchedule: on time is 60000 - 2500 = 57500, and the on offset 57499 stays
    // below it. That is why the settings read back can equal s.
    ScheduleSettings s;
    s.scheduleStart = k2000 + 86400;
    s.scheduleEnd = s.scheduleStart + 599940;
    s.cycleTimeMs = 60000;
    s.offTimeMs = 2500;
    s.daily = false;
    s.scheduleEnabled = false;
    s.dataloggerEnabled = false;
    s.digitalFilterEnabled = false;
    s.bluetoothEnabled = true;
    s.cycleStartsWithOnTime = true;
    s.stationSeriesNumber = 9999999;
    s.chainageMeters = 999999;
    s.onOffsetMs = 57499;
    s.offOffsetMs = 2499;
    s.fastAcquisitionMinutes = 65535;
    s.meterRange = 3;
    s.notes = "ab";
    const std::string path = PathOf("sch7.bin");
    ASSERT_EQ(WriteScheduleFile(path, s).outcome, SmallFileWrite::Written);
    // The byte at offset 16 holds the flags: 0x60 is Bluetooth plus cycle-starts-with-on-time,
    // with the others clear. The duration 599940 is 0x00092784, hence 84 27 09 00. The parts add
    // up to 17 + 17 + 71 = 105 bytes.
    EXPECT_EQ(ReadBytes(path), Join({Hex("44 52 4B 53 80 51 01 00 84 27 09 00 60 EA C4 09 60"),
                                     Hex("7F 96 98 00 3F 42 0F 00 9B E0 C3 09 FF FF 03 61 62"), Zeros(71)}));

    ScheduleSettings read;
    ASSERT_EQ(ReadScheduleFile(path, read), ScheduleReadOutcome::Read);
    EXPECT_EQ(read, s);

    // The second write flips the flags, so bits stuck at 0 or 1 are caught too. 0x0F is the
    // default 0x0D plus 0x02 for daily. The end moves to 24 h, the most a daily schedule may last.
    s.daily = true;
    s.scheduleEnd = s.scheduleStart + 86400;
    s.scheduleEnabled = true;
    s.dataloggerEnabled = true;
    s.digitalFilterEnabled = true;
    s.bluetoothEnabled = false;
    s.cycleStartsWithOnTime = false;
    ASSERT_EQ(WriteScheduleFile(path, s).outcome, SmallFileWrite::Written);
    EXPECT_EQ(ReadBytes(path).at(16), 0x0F);
}

TEST_F(ScheduleFileTest, StartFieldKeepsLow32Bits) {
    // The field holds start - k2000 modulo 2^32, so starts outside 2000 to 2136 come back as
    // another date. For start 0 the difference is -946684800, which wraps to 0xC792BC80 and is
    // read as that many seconds after 2000.
    const struct {
        std::int64_t start;
        const char* field;
        std::int64_t readBack;
    } cases[] = {
        {k2000, "00 00 00 00", k2000},                 // 2000-01-01 00:00:00
        {k2000 + 86400, "80 51 01 00", k2000 + 86400}, // 2000-01-02 00:00:00
        {5241652095, "FF FF FF FF", 5241652095},       // 2136-02-07 06:28:15
        {5241652096, "00 00 00 00", k2000},            // one second later wraps
        {k2000 - 1, "FF FF FF FF", 5241652095},        // 1999-12-31 23:59:59
        {0, "80 BC 92 C7", k2000 + 0xC792BC80LL},      // 1970-01-01
    };
    const std::string path = PathOf("sch0.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_EQ(WriteScheduleFile(path, DefaultsAt(c.start)).outcome, SmallFileWrite::Written);
        const std::vector<std::uint8_t> bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size(), 105u);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 8), Hex(c.field));
        ScheduleSettings read;
        ASSERT_EQ(ReadScheduleFile(path, read), ScheduleReadOutcome::Read);
        EXPECT_EQ(read.scheduleStart, c.readBack);
        // The end is not stored as a date but as a duration, so it follows the start through the
        // wrap and stays 28800 s behind it.
        EXPECT_EQ(read.scheduleEnd, c.readBack + 28800);
    }
}

TEST_F(ScheduleFileTest, WriteStoresTheNormalisedForm) {
    ScheduleSettings s = DefaultsAt(kStart);
    // An end 10 s before the start must be stored as duration 0, not as a negative number wrapped
    // into 32 bits. The caller need not normalise first.
    s.scheduleEnd = kStart - 10;
    s.notes = std::string(60, 'N') + "cut";
    const std::string path = PathOf("sch2.bin");
    ASSERT_EQ(WriteScheduleFile(path, s).outcome, SmallFileWrite::Written);
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 105u);
    // Offsets 8 to 11 hold the duration, 32 to 91 the sixty note bytes. The thirteen bytes from 92
    // on must be zero, so nothing of "cut" reaches the file.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12), Zeros(4));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 32, bytes.begin() + 92),
              std::vector<std::uint8_t>(60, 'N'));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 92, bytes.end()), Zeros(13));
}

TEST_F(ScheduleFileTest, MeterRangeOutsideTableStoredAndReadAsZero) {
    const std::string path = PathOf("sch1.bin");
    // The values on both sides of the valid 0 to 3 must give the same file as 0 does.
    for (int range : {-1, 4, 0}) {
        ScheduleSettings s = DefaultsAt(kStart);
        s.meterRange = range;
        ASSERT_EQ(WriteScheduleFile(path, s).outcome, SmallFileWrite::Written);
        EXPECT_EQ(ReadBytes(path), kDefaultFile) << range;
    }
    for (std::uint8_t stored : {1, 2, 3, 7, 255}) {
        std::vector<std::uint8_t> bytes = kDefaultFile;
        // Offset 31 is the meter range. A stored 1, 2 or 3 is taken as it is, while 7 and 255 read
        // as 0 and the file still counts as read.
        bytes[31] = stored;
        WriteBytes(path, bytes);
        ScheduleSettings read;
        ASSERT_EQ(ReadScheduleFile(path, read), ScheduleReadOutcome::Read);
        EXPECT_EQ(read.meterRange, stored <= 3 ? stored : 0) << int(stored);
    }
}

TEST_F(ScheduleFileTest, ReadsDefaultFileBack) {
    const std::string path = PathOf("sch1.bin");
    WriteBytes(path, kDefaultFile);
    ScheduleSettings read;
    // Filled with other values first, so a field the reader forgets to set cannot pass by already
    // holding its default.
    read.notes = "something else";
    read.cycleTimeMs = 1;
    ASSERT_EQ(ReadScheduleFile(path, read), ScheduleReadOutcome::Read);
    EXPECT_EQ(read, DefaultsAt(kStart));
}

TEST_F(ScheduleFileTest, FailedReadsLeaveSettingsAlone) {
    std::vector<std::uint8_t> foreign = kDefaultFile;
    // Turns the signature DRKS into DRKT and leaves the other bytes valid, so only the signature
    // can cause the refusal.
    foreign[3] = 'T';
    // Length is judged before the signature: a file that is both short and foreign reports
    // ReadShort, and NotScheduleFile needs the full 105 bytes.
    const struct {
        const char* name;
        std::optional<std::vector<std::uint8_t>> bytes; // none: no file at all
        ScheduleReadOutcome outcome;
    } cases[] = {
        {"missing", std::nullopt, ScheduleReadOutcome::CannotOpen},
        {"empty", std::vector<std::uint8_t>{}, ScheduleReadOutcome::ReadShort},
        {"signature only", Hex("44 52 4B 53"), ScheduleReadOutcome::ReadShort},
        {"104 bytes", std::vector<std::uint8_t>(kDefaultFile.begin(), kDefaultFile.end() - 1),
         ScheduleReadOutcome::ReadShort},
        {"foreign signature", foreign, ScheduleReadOutcome::NotScheduleFile},
        {"foreign and short", std::vector<std::uint8_t>(foreign.begin(), foreign.end() - 1),
         ScheduleReadOutcome::ReadShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own for each case keeps an earlier case's file from being found by a later
        // one, above all by the one that expects no file.
        const std::string path = PathOf(std::string("case-") + c.name);
        if (c.bytes)
            WriteBytes(path, *c.bytes);
        // Differs from what kDefaultFile holds in start and notes, so a reader that fills the
        // settings before it has finished checking would be noticed.
        ScheduleSettings settings = DefaultsAt(12345);
        settings.notes = "untouched";
        const ScheduleSettings before = settings;
        EXPECT_EQ(ReadScheduleFile(path, settings), c.outcome);
        EXPECT_EQ(settings, before);
    }
}

// A folder, a FIFO or a link to a device under a schedule's name is refused at
// once: reading a FIFO would wait for ever.
TEST_F(ScheduleFileTest, NotARegularFileIsRefusedAtOnce) {
    const std::string fifo = PathOf("sch2.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string zero = PathOf("sch3.bin");
    // The link itself is not the point but its target: the check has to follow it, and /dev/zero
    // would deliver 105 bytes without complaint.
    fs::create_symlink("/dev/zero", zero);
    for (const std::string& path : {m_temp.Prefix() + "schedule", fifo, zero}) {
        SCOPED_TRACE(path);
        // A read that waits for a writer ends at the alarm.
        const ChildEnd end = RunInChild(
            [&] {
                // The child can only report through its exit status, so both conditions, the
                // outcome and the untouched settings, are folded into 0 or 1.
                ScheduleSettings settings;
                const bool refused = ReadScheduleFile(path, settings) == ScheduleReadOutcome::NotRegularFile;
                return refused && settings == ScheduleSettings() ? 0 : 1;
            },
            {std::nullopt, 10});
        // The status is empty when a signal ended the child, so it must be tested before it is
        // dereferenced.
        ASSERT_TRUE(end.exitStatus) << "killed by signal " << end.signal;
        EXPECT_EQ(*end.exitStatus, 0);
    }
}

TEST_F(ScheduleFileTest, LongerFileReadsItsFirst105Bytes) {
    std::vector<std::uint8_t> bytes = kDefaultFile;
    // The 95 extra bytes are 0xAB, not zero, so any of them leaking into the note would break the
    // comparison.
    bytes.resize(200, 0xAB);
    const std::string path = PathOf("sch1.bin");
    WriteBytes(path, bytes);
    ScheduleSettings read;
    ASSERT_EQ(ReadScheduleFile(path, read), ScheduleReadOutcome::Read);
    EXPECT_EQ(read, DefaultsAt(kStart));
}

TEST_F(ScheduleFileTest, SpareBitsAndReservedBytesAreIgnoredAndDropped) {
    std::vector<std::uint8_t> bytes = kDefaultFile;
    // 0x90 sets bits 4 and 7 of the flags byte, which no field uses. Offsets 93 to 104 lie behind
    // the longest note and its terminator. Since neither is kept in the settings, writing them
    // back gives the clean default file.
    bytes[16] |= 0x90;
    for (std::size_t offset = 93; offset < 105; ++offset)
        bytes[offset] = 0x5A;
    const std::string path = PathOf("sch1.bin");
    WriteBytes(path, bytes);
    ScheduleSettings read;
    ASSERT_EQ(ReadScheduleFile(path, read), ScheduleReadOutcome::Read);
    EXPECT_EQ(read, DefaultsAt(kStart));
    ASSERT_EQ(WriteScheduleFile(path, read).outcome, SmallFileWrite::Written);
    EXPECT_EQ(ReadBytes(path), kDefaultFile);
}

TEST_F(ScheduleFileTest, NotesOfSixtyBytesAndNoteWithoutTerminator) {
    const std::string path = PathOf("sch1.bin");
    ScheduleSettings s = DefaultsAt(kStart);
    s.notes = std::string(60, 'q');
    ASSERT_EQ(WriteScheduleFile(path, s).outcome, SmallFileWrite::Written);
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 105u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 32, bytes.begin() + 92),
              std::vector<std::uint8_t>(60, 'q'));
    // With a note of full length the byte at 92 is its terminator and has to be zero.
    EXPECT_EQ(bytes[92], 0);

    // Fills the file from offset 32 to the end with letters, leaving no zero to stop at. The
    // reader then takes all 105 - 32 = 73 bytes, more than the 60 a write would store. The first
    // letter is 'A' + 32 % 26 = 'G'.
    for (std::size_t offset = 32; offset < 105; ++offset)
        bytes[offset] = static_cast<std::uint8_t>('A' + offset % 26);
    WriteBytes(path, bytes);
    ScheduleSettings read;
    ASSERT_EQ(ReadScheduleFile(path, read), ScheduleReadOutcome::Read);
    ASSERT_EQ(read.notes.size(), 73u);
    EXPECT_EQ(read.notes.substr(0, 4), "GHIJ");
    EXPECT_EQ(read.notes.back(), 'A' + 104 % 26);
}

TEST_F(ScheduleFileTest, WriteReplacesLongerFile) {
    const std::string path = PathOf("sch1.bin");
    // The old file is longer than 105 bytes, so its tail must be gone after the write and not
    // merely overwritten at the front.
    WriteBytes(path, std::vector<std::uint8_t>(300, 0xEE));
    ASSERT_EQ(WriteScheduleFile(path, DefaultsAt(kStart)).outcome, SmallFileWrite::Written);
    EXPECT_EQ(ReadBytes(path), kDefaultFile);
}

TEST_F(ScheduleFileTest, MissingFolderCannotOpenAndCreatesNothing) {
    // A separate folder is needed because the fixture's own already has the schedule subfolder.
    TempDir empty;
    EXPECT_EQ(WriteScheduleFile(ScheduleFilePath(empty.Prefix(), "sch1.bin"), DefaultsAt(kStart)).outcome,
              SmallFileWrite::CannotOpen);
    EXPECT_TRUE(fs::is_empty(empty.Path()));
}

// A file size limit stops the write part-way, as a disk that fills up does; the
// new file is not left behind partial.
TEST_F(ScheduleFileTest, FullDiskIsWriteFailed) {
    const std::string path = PathOf("sch1.bin");
    const ChildEnd end = RunInChild(
        [&] {
            return WriteScheduleFile(path, DefaultsAt(kStart)).outcome == SmallFileWrite::WriteFailed ? 0 : 1;
        },
        FileSizeLimit(50));
    // The limit of 50 lies below the 105 bytes to write, and an exit status of 0 means the writer
    // reported WriteFailed.
    EXPECT_EQ(end.exitStatus, 0);
    // symlink_status does not follow links, so even a dangling link left under this name would
    // count as a leftover.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}
