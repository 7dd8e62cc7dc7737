// Extractions with deletion under injected faults and kills. A preloaded shim
// fails or kills the child at a chosen open, write, truncate, fsync, rename,
// close or unlink on the test's files and traces every such call. After each,
// every recording must be on the logger with its bytes, or in the destination
// as a byte-identical copy that was flushed, with its folder entry, before the
// logger's file was deleted; and a plain second run must finish the job.
// The schedule and calibration files that kelsit-cli writes onto the logger
// must, under the same faults and kills, hold their old bytes or their new
// ones, never nothing or a part.

#include "TempDir.h"
#include "logger/ScheduleFile.h"
#include "recording/DataFileBuilder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kelsit::RecordingOptions;
using kelsit::WriteRecording;

struct Fault {
    std::string op;    // open, write, truncate, fsync, rename, close, unlink
    std::string match; // only calls on paths holding this count
    long at;           // the counted call that the fault hits
    std::string mode;  // once, from, kill-before, kill-after, full
};

struct TraceEvent {
    std::string op;
    long rc;
    std::string path;
    std::string other;
};

// A logger drive with three recordings in two data folders, and a destination.
class Drive {
  public:
    Drive() : m_work(MakeWorkFolder()) {
        fs::create_directories(m_work / "dest");
        const std::vector<std::string> names = {"S0000001/DRVX0001.rkm", "S0000001/DRVX0002.rkm",
                                                "S0000002/DRVX0001.rkm"};
        RecordingOptions options;
        options.targetSize = 12000;
        for (std::size_t i = 0; i < names.size(); ++i) {
            options.seed = i + 1;
            options.chainage = static_cast<std::uint32_t>(2000 + i);
            const fs::path path = Logger() / names[i];
            fs::create_directories(path.parent_path());
            EXPECT_TRUE(WriteRecording(path.string(), options));
            m_recordings[path.string()] = ReadBytes(path);
        }
    }

    fs::path Work() const { return m_work; }
    fs::path Logger() const { return m_work / "logger"; }
    fs::path Destination() const { return m_work / "dest"; }
    fs::path Trace() const { return m_work / "trace"; }

    // Runs a program, under the shim when asked; its exit status, or 128 + signal.
    int Run(const std::vector<std::string>& arguments, const Fault* fault, bool traced) const {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
        if (fault || traced) {
            environment.push_back(std::string("LD_PRELOAD=") + KELSIT_FAULT_SHIM);
            environment.push_back("KELSIT_FAULT_UNDER=" + m_work.string() + "/");
            environment.push_back("KELSIT_FAULT_LOG=" + Trace().string());
        }
        if (fault) {
            environment.push_back("KELSIT_FAULT_OP=" + fault->op);
            environment.push_back("KELSIT_FAULT_MATCH=" + fault->match);
            environment.push_back("KELSIT_FAULT_AT=" + std::to_string(fault->at));
            environment.push_back("KELSIT_FAULT_MODE=" + fault->mode);
        }
        std::vector<char*> argv, envp;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const std::string output = (m_work / "output").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = 0;
        const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            return -1;
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }

    int Extract(const Fault* fault = nullptr, bool traced = false) const {
        return Run({KELSIT_EXTRACTION_DRIVER, Logger().string() + "/", Destination().string() + "/"}, fault,
                   traced);
    }

    int ExtractWithCli(const Fault* fault, bool traced, const fs::path& destination) const {
        return Run({KELSIT_CLI, "extract", "--logger-root", Logger().string(), "--to", destination.string(),
                    "--convert", "--delete-source"},
                   fault, traced);
    }

    std::string Output() const { return ReadText(m_work / "output"); }

    std::vector<TraceEvent> Events() const {
        std::vector<TraceEvent> events;
        std::istringstream lines(ReadText(Trace()));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            TraceEvent event;
            words >> event.op >> event.rc >> event.path >> event.other;
            events.push_back(event);
        }
        return events;
    }

    // What breaks the promise: a recording neither on the logger nor stored,
    // changed on the logger, or (in a traced run) deleted before its copy was durable.
    std::vector<std::string> Violations(const fs::path& destination, bool traced = true) const {
        std::vector<std::string> violations;
        const std::vector<TraceEvent> events = traced ? Events() : std::vector<TraceEvent>();
        for (const auto& [source, bytes] : m_recordings) {
            if (fs::exists(source)) {
                if (ReadBytes(source) != bytes)
                    violations.push_back("changed on the logger: " + source);
                continue;
            }
            std::string copy;
            for (const auto& entry : fs::directory_iterator(destination)) {
                if (entry.is_regular_file() && entry.path().extension() == ".RKM" &&
                    ReadBytes(entry.path()) == bytes)
                    copy = entry.path().string();
            }
            if (copy.empty()) {
                violations.push_back("lost: " + source);
                continue;
            }
            if (!events.empty() && !DurableBeforeDelete(events, source, copy, destination.string()))
                violations.push_back("deleted before its copy was durable: " + source);
        }
        return violations;
    }

    // True once every recording is in the destination and none on the logger.
    bool JobDone(const fs::path& destination) const {
        for (const auto& [source, bytes] : m_recordings) {
            if (fs::exists(source))
                return false;
        }
        return Violations(destination, false).empty() && !fs::exists(destination / "temp.bin") &&
               !fs::exists(destination / ".kelsit.lock");
    }

  private:
    // The delete of source follows the rename of the copy into place and the
    // flush of its folder, and a flush of the copy's data: after the rename,
    // or before it under the temporary name with no write in between.
    static bool DurableBeforeDelete(const std::vector<TraceEvent>& events, const std::string& source,
                                    const std::string& copy, const std::string& folder) {
        std::size_t deleted = events.size();
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].op == "unlink" && events[i].rc == 0 && events[i].path == source)
                deleted = i;
        }
        if (deleted == events.size())
            return false;
        std::set<std::string> flushedSince; // paths flushed since their last write
        bool renamed = false, fileFlushed = false, folderFlushed = false;
        for (std::size_t i = 0; i < deleted; ++i) {
            const TraceEvent& e = events[i];
            if (e.op == "write")
                flushedSince.erase(e.path);
            if (e.op == "fsync" && e.rc == 0)
                flushedSince.insert(e.path);
            if (e.op == "rename" && e.rc == 0 && e.other == copy) {
                renamed = true;
                fileFlushed = flushedSince.contains(e.path);
                folderFlushed = false;
            } else if (renamed && e.op == "fsync" && e.rc == 0 && e.path == copy) {
                fileFlushed = true;
            } else if (renamed && e.op == "fsync" && e.rc == 0 && e.path == folder) {
                folderFlushed = true;
            }
        }
        return renamed && fileFlushed && folderFlushed;
    }

    // In memory where the system has it: hundreds of runs flush their copies.
    static fs::path MakeWorkFolder() {
        std::string pattern =
            (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()).string() +
            "/kelsit-faults-XXXXXX";
        return fs::canonical(::mkdtemp(pattern.data()));
    }

  public:
    ~Drive() {
        std::error_code ignored;
        fs::remove_all(m_work, ignored);
    }

  private:
    fs::path m_work;
    std::map<std::string, std::vector<std::uint8_t>> m_recordings;
};

std::string Describe(const Fault& fault) {
    return fault.op + (fault.match.empty() ? "" : "[" + fault.match + "]") + " #" + std::to_string(fault.at) +
           " " + fault.mode;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// A small file that kelsit-cli writes onto the logger over an older one.
struct SmallFileCase {
    const char* name;
    fs::path file;
    std::vector<std::string> command;
    std::vector<std::uint8_t> before; // the older file
    std::vector<std::uint8_t> after;  // what the command writes
};

// Schedule 1 from a schedule file the editor saved, over an older schedule,
// and the calibration request for DC on the 6 V range over an older request.
std::vector<SmallFileCase> SmallFileCases(const Drive& drive) {
    fs::create_directories(drive.Logger() / "schedule");
    fs::create_directories(drive.Logger() / "state");
    kelsit::ScheduleSettings older, newer;
    older.scheduleStart = 1397919367; // 2014-04-19 14:56:07
    older.scheduleEnd = older.scheduleStart + 3600;
    older.chainageMeters = 1234;
    newer.scheduleStart = 1710073496; // 2024-03-10 12:24:56
    newer.scheduleEnd = newer.scheduleStart + 28800;
    newer.stationSeriesNumber = 42;
    newer.notes = "Written over the old one";
    const fs::path survey = drive.Work() / "survey.bin", old = drive.Work() / "old.bin";
    EXPECT_EQ(kelsit::WriteScheduleFile(survey.string(), newer).outcome, kelsit::SmallFileWrite::Written);
    EXPECT_EQ(kelsit::WriteScheduleFile(old.string(), older).outcome, kelsit::SmallFileWrite::Written);
    const std::string root = drive.Logger().string();
    return {
        {"schedule",
         drive.Logger() / "schedule" / "sch1.bin",
         {KELSIT_CLI, "schedule", "write", "1", survey.string(), "--logger-root", root},
         ReadBytes(old),
         ReadBytes(survey)},
        {"calibration",
         drive.Logger() / "state" / "recal.bin",
         {KELSIT_CLI, "calibrate", "--dc", "6", "--logger-root", root},
         {0x01, 0xA0, 0x0F, 0x00, 0x00},
         {0x20, 0xA0, 0x0F, 0x00, 0x00}},
    };
}

} // namespace

// Every open, write, fsync, rename and close on the test's files in turn fails
// once, or fails from that call on (a disk that went bad).
TEST(FaultInjection, NoFailingFileOperationLosesARecording) {
    std::map<std::string, long> calls;
    {
        Drive drive;
        ASSERT_EQ(drive.Extract(nullptr, true), 0) << drive.Output();
        for (const TraceEvent& event : drive.Events())
            ++calls[event.op];
        ASSERT_TRUE(drive.JobDone(drive.Destination()));
    }
    std::vector<std::string> table;
    int cases = 0;
    for (const std::string op : {"open", "write", "fsync", "rename", "close"}) {
        ASSERT_GT(calls[op], 0) << op;
        for (const std::string mode : {"once", "from"}) {
            for (long at = 1; at <= calls[op]; ++at) {
                const Fault fault{op, "", at, mode};
                Drive drive;
                const int status = drive.Extract(&fault);
                const std::vector<std::string> violations = drive.Violations(drive.Destination());
                const int again = drive.Extract();
                const bool done = again == 0 && drive.JobDone(drive.Destination());
                ++cases;
                if (!violations.empty() || !done)
                    table.push_back(Describe(fault) + ": exit " + std::to_string(status) +
                                    ", second run exit " + std::to_string(again) +
                                    (done ? "" : " (job not done)") + "\n" + Joined(violations) +
                                    drive.Output());
            }
        }
    }
    EXPECT_GT(cases, 50);
    EXPECT_TRUE(table.empty()) << table.size() << " of " << cases << " failure points broke the promise:\n"
                               << Joined(table);
}

// A read-only logger drive: every delete fails. Each is named with its
// reason, the run goes on, and the command does not report success.
TEST(FaultInjection, DeletesThatFailAreReportedAndFailTheCommand) {
    Drive drive;
    const Fault fault{"unlink", drive.Logger().string(), 1, "from"};
    EXPECT_EQ(drive.ExtractWithCli(&fault, true, drive.Destination()), 1);
    const std::string output = drive.Output();
    for (const char* name : {"S0000001/DRVX0001.rkm", "S0000001/DRVX0002.rkm", "S0000002/DRVX0001.rkm"}) {
        const std::string source = (drive.Logger() / name).string();
        EXPECT_NE(output.find("Could not delete " + source + ": Read-only file system\r\n"),
                  std::string::npos)
            << output;
        EXPECT_TRUE(fs::exists(source));
    }
    EXPECT_NE(output.find("kelsit-cli: 3 source files kept on the logger\n"), std::string::npos) << output;
    EXPECT_TRUE(drive.Violations(drive.Destination()).empty());
}

// A destination folder that the run makes is flushed into its parent before
// any recording leaves the logger, or a power cut could take it with the copies.
TEST(FaultInjection, FoldersTheRunMakesAreFlushedBeforeTheFirstDelete) {
    Drive drive;
    const fs::path destination = drive.Destination() / "new" / "deeper";
    ASSERT_EQ(drive.ExtractWithCli(nullptr, true, destination), 0) << drive.Output();
    bool parentFlushed = false, newFlushed = false, deleted = false;
    for (const TraceEvent& e : drive.Events()) {
        if (e.op == "unlink" && e.rc == 0 && e.path.starts_with(drive.Logger().string())) {
            deleted = true;
            break;
        }
        parentFlushed |= e.op == "fsync" && e.rc == 0 && e.path == drive.Destination().string();
        newFlushed |= e.op == "fsync" && e.rc == 0 && e.path == (drive.Destination() / "new").string();
    }
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(parentFlushed);
    EXPECT_TRUE(newFlushed);
    EXPECT_TRUE(drive.JobDone(destination));
}

// kelsit-cli extract killed at points of its work; a plain second run then
// finishes the job.
TEST(KillInjection, KilledExtractionLosesNothingAndASecondRunFinishes) {
    struct KillPoint {
        const char* when;
        Fault fault;
    };
    const std::string logger = "/logger/";
    const std::vector<KillPoint> points = {
        {"after the first copy", {"close", "temp.bin", 1, "kill-after"}},
        {"in the CSV writes", {"write", ".CSV", 2, "kill-before"}},
        {"after the first rename", {"rename", "", 1, "kill-after"}},
        {"before the copy is flushed", {"fsync", "temp.bin", 1, "kill-before"}},
        {"before the first delete", {"unlink", logger, 1, "kill-before"}},
        {"after the first delete", {"unlink", logger, 1, "kill-after"}},
        {"after the second rename", {"rename", "", 2, "kill-after"}},
        {"before the last delete", {"unlink", logger, 3, "kill-before"}},
        {"after the last delete", {"unlink", logger, 3, "kill-after"}},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.when);
        Drive drive;
        ASSERT_EQ(drive.ExtractWithCli(&point.fault, true, drive.Destination()), 128 + SIGKILL)
            << drive.Output();
        EXPECT_EQ(drive.Violations(drive.Destination()), std::vector<std::string>());
        EXPECT_EQ(drive.ExtractWithCli(nullptr, false, drive.Destination()), 0) << drive.Output();
        EXPECT_TRUE(drive.JobDone(drive.Destination()));
    }
}

// A write the drive refuses (ENOSPC) leaves the old file as it was and says
// so. A drive without free space still takes the write over an older file's
// bytes, and a new file it has no room for is not left behind empty.
TEST(FaultInjection, ScheduleAndCalibrationWritesOnAFullDrive) {
    Drive drive;
    for (const SmallFileCase& c : SmallFileCases(drive)) {
        SCOPED_TRACE(c.name);
        const std::string file = c.file.string();
        WriteBytes(c.file, c.before);
        const Fault refused{"write", file, 1, "once"};
        EXPECT_EQ(drive.Run(c.command, &refused, false), 1);
        EXPECT_EQ(Hex(ReadBytes(c.file)), Hex(c.before));
        const std::string output = drive.Output();
        EXPECT_NE(output.find("kelsit-cli: Error saving data to file!\n"), std::string::npos) << output;
        EXPECT_NE(output.find("kelsit-cli: cannot write '" + file +
                              "': No space left on device; nothing written\n"),
                  std::string::npos)
            << output;

        const Fault full{"write", file, 0, "full"};
        EXPECT_EQ(drive.Run(c.command, &full, false), 0) << drive.Output();
        EXPECT_EQ(Hex(ReadBytes(c.file)), Hex(c.after));

        fs::remove(c.file);
        EXPECT_EQ(drive.Run(c.command, &full, false), 1) << drive.Output();
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.file)));
    }
}

// kelsit-cli schedule write and calibrate killed at each step of writing over
// an older file, of the new file's length or longer: at no moment does the
// file hold nothing or a part of the new bytes. Between the write and the cut
// the older file's tail follows the new bytes (a schedule is read from its
// first 105 bytes).
TEST(KillInjection, KilledScheduleAndCalibrationWritesLeaveTheOldFileOrTheNew) {
    struct KillPoint {
        const char* when;
        const char* op;
        const char* mode;
    };
    const KillPoint points[] = {
        {"after the file is opened", "open", "kill-after"}, {"before the write", "write", "kill-before"},
        {"after the write", "write", "kill-after"},         {"before the cut", "truncate", "kill-before"},
        {"after the cut", "truncate", "kill-after"},        {"before the flush", "fsync", "kill-before"},
    };
    Drive drive;
    for (const SmallFileCase& c : SmallFileCases(drive)) {
        for (const std::size_t tail : {std::size_t{0}, std::size_t{200}}) {
            std::vector<std::uint8_t> before = c.before;
            before.resize(before.size() + tail, 0xEE);
            std::vector<std::uint8_t> newOverOld = c.after;
            newOverOld.insert(newOverOld.end(), before.begin() + static_cast<std::ptrdiff_t>(c.after.size()),
                              before.end());
            for (const KillPoint& point : points) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(tail) + " bytes longer, killed " +
                             point.when);
                WriteBytes(c.file, before);
                const Fault fault{point.op, c.file.string(), 1, point.mode};
                const int status = drive.Run(c.command, &fault, false);
                // Only a longer file is cut.
                EXPECT_EQ(status, std::string(point.op) == "truncate" && tail == 0 ? 0 : 128 + SIGKILL)
                    << drive.Output();
                const std::string now = Hex(ReadBytes(c.file));
                EXPECT_TRUE(now == Hex(before) || now == Hex(c.after) || now == Hex(newOverOld)) << now;
            }
        }
    }
}
