// kelsit-cli demo-drive: writes a simulated logger drive into a folder, so the
// extraction can be tried (and demonstrated) without a logger.

#include "Commands.h"
#include "Diagnostics.h"
#include "OptionParser.h"
#include "base/SplitMix64.h"
#include "logger/ScheduleFile.h"
#include "recording/DataFileBuilder.h"
#include "recording/RecordingReader.h"
#include "survey/Chainage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kelsit::cli {
namespace {

namespace fs = std::filesystem;

// The same seed gives the same drive on every machine.
class Sequence {
  public:
    // Each draw advances the one generator, so adding, dropping or moving a draw changes
    // everything drawn after it for the same seed.
    explicit Sequence(std::uint64_t seed) : m_random(seed) {}
    std::uint64_t Next() { return m_random.Next(); }
    // A whole number from low to high, both included.
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        // Between(2, 3) has a span of 2, so the remainder is 0 or 1 and the result 2 or 3. low
        // must not exceed high: a span of 0 would divide by zero.
        return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }

  private:
    SplitMix64 m_random;
};

// These are 64-bit because logger times in milliseconds, some 24 years after 2000, are far beyond
// 32 bits.
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 24 * kSecondsPerHour;

// Seconds from 1970-01-01 (Unix time) and from 2000-01-01 (logger time) to the survey's first morning.
std::int64_t SurveyDayUnixSeconds() {
    using namespace std::chrono;
    // Midnight UTC of 2024-05-13, which is 1715558400.
    return duration_cast<seconds>(sys_days{year{2024} / 5 / 13}.time_since_epoch()).count();
}
std::int64_t UnixToLoggerSeconds(std::int64_t unixSeconds) {
    using namespace std::chrono;
    // Takes off the 946684800 seconds between the two epochs, so 1715558400 becomes 768873600.
    return unixSeconds - duration_cast<seconds>(sys_days{year{2000} / 1 / 1}.time_since_epoch()).count();
}

// Taking the array by reference keeps sizeof at 32 instead of the size of a pointer. The result
// points into the caller's buffer and is overwritten by the next call with it, so copy it first.
// The format must hold exactly one unsigned conversion.
char* FormatName(char (&buffer)[32], const char* format, unsigned value) {
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The schedule is given Unix seconds, unlike the recordings, whose start times are logger
// milliseconds. With the start at 08:00 its window of ten hours ends at 18:00.
bool WriteSchedule(const fs::path& drive, std::uint32_t series, std::int64_t startUnixSeconds) {
    ScheduleSettings settings;
    settings.scheduleStart = startUnixSeconds;
    settings.scheduleEnd = startUnixSeconds + 10 * kSecondsPerHour;
    settings.cycleTimeMs = 1000;
    settings.offTimeMs = 200;
    settings.stationSeriesNumber = series;
    settings.chainageMeters = 1000;
    settings.onOffsetMs = 300;
    settings.offOffsetMs = 100;
    settings.fastAcquisitionMinutes = 5;
    settings.meterRange = 0;
    settings.cycleStartsWithOnTime = true;
    settings.notes = "Demo survey, pipeline section A";
    return WriteScheduleFile(ScheduleFilePath(drive.string() + "/", ScheduleFileName(1)), settings).outcome ==
           SmallFileWrite::Written;
}

// Where a recording's walk ended, as check measures it: the chainage and
// position of its last fix that counts for position, and its last time.
struct WalkEnd {
    double chainage = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    // Logger time in milliseconds, the unit of RecordingOptions::startTime, so the next
    // recording's start is this plus a pause.
    std::uint64_t time = 0;
};

class WalkEndReader final : public RecordingVisitor {
  public:
    // Begins with the recording's own start, so a file without any fix that counts ends where it
    // began and the next one continues from there.
    WalkEndReader(const RecordingOptions& options, std::shared_ptr<const survey::RecordingPlan> plan)
        : m_track(std::move(plan)), m_end{static_cast<double>(options.chainage), options.latitude,
                                          options.longitude, options.startTime} {}
    // Taking the maximum keeps the end from falling before the start time or moving back on an
    // earlier point.
    void OnDataPoint(const DataPointRecord& point) override { m_end.time = std::max(m_end.time, point.time); }
    void OnGpsFix(const GpsFix& fix) override {
        // A true result means the fix is left out, and the end stays at the last one that counted.
        // Last() is dereferenced below only after this test.
        if (m_track.Feed(fix))
            return;
        m_end.chainage = m_track.Last()->chainage;
        m_end.latitude = fix.record.latitude;
        m_end.longitude = fix.record.longitude;
    }
    const WalkEnd& End() const { return m_end; }

  private:
    survey::ChainageTrack m_track;
    WalkEnd m_end;
};

// Fills the empty folder drive; false with a message on any error.
bool WriteDemoDrive(const fs::path& drive, std::uint64_t seed) {
    Sequence sequence(seed);
    std::error_code error;
    // The second folder is tried only when the first succeeded, since another call would overwrite
    // the error to be reported.
    fs::create_directory(drive / "schedule", error);
    if (!error)
        fs::create_directory(drive / "state", error);
    if (error) {
        PrintFileDiagnostic("cannot make folders in", drive.string(), error.value());
        return false;
    }
    // At most two is added for later folders, so the series stays at or below 901 and keeps three
    // digits.
    const auto firstSeries = static_cast<std::uint32_t>(sequence.Between(100, 899));
    // Up to 30 days later, so the first day lies between 2024-05-13 and 2024-06-12.
    const std::int64_t firstMorning = SurveyDayUnixSeconds() + sequence.Between(0, 30) * kSecondsPerDay;
    if (!WriteSchedule(drive, firstSeries, firstMorning + 8 * kSecondsPerHour)) {
        PrintDiagnostic("cannot write the schedule file in '" + drive.string() + "'");
        return false;
    }

    const int folders = static_cast<int>(sequence.Between(2, 3));
    // Counts across all folders and is not reset, unlike n, which numbers the files within one
    // folder.
    int fileIndex = 0;
    for (int f = 0; f < folders; ++f) {
        const std::uint32_t series = firstSeries + static_cast<std::uint32_t>(f);
        char name[32];
        const fs::path folder = drive / FormatName(name, "S%07u", series);
        fs::create_directory(folder, error);
        if (error) {
            PrintFileDiagnostic("cannot make folder", folder.string(), error.value());
            return false;
        }
        // One station series a day, walked from eight in the morning: each
        // recording starts at a test post, where the crew measures for a while,
        // and ends where the next one starts, a few minutes later.
        const std::int64_t morning = firstMorning + f * kSecondsPerDay + 8 * kSecondsPerHour;
        const int files = static_cast<int>(sequence.Between(2, 3));
        // Set anew for each folder, so every series starts at a chainage of 1000 to 1050 at 08:00
        // UTC of its own day. Inside the folder it carries the end of one recording to the start
        // of the next.
        WalkEnd walked{static_cast<double>(1000 + sequence.Between(0, 50)), 523456789, -14567890,
                       static_cast<std::uint64_t>(UnixToLoggerSeconds(morning) * kMsPerSecond)};
        for (int n = 0; n < files; ++n, ++fileIndex) {
            RecordingOptions options;
            options.seed = sequence.Next();
            // Between 24 and 48 KiB, that is 24576 to 49152 bytes.
            options.targetSize = static_cast<std::uint64_t>(sequence.Between(24, 48)) * 1024;
            options.cycleOnFirst = fileIndex % 2 == 0; // both cycle orders on every drive
            options.firmwareVersion = static_cast<std::uint16_t>(sequence.Between(111, 115));
            // The pause is 60 to 600 seconds plus up to 999 ms after the previous end, so
            // recordings of a series do not overlap.
            options.startTime = walked.time +
                                static_cast<std::uint64_t>(sequence.Between(60, 600)) * kMsPerSecond +
                                static_cast<std::uint64_t>(sequence.Between(0, 999));
            options.stationSeries = series;
            // The option holds whole metres, so a walk that ended at 1234.6 is continued at 1235,
            // while the position is carried over unrounded.
            options.chainage = static_cast<std::uint32_t>(std::llround(walked.chainage));
            options.latitude = walked.latitude;
            options.longitude = walked.longitude;
            CrewWalk walk;
            walk.stopAt = 0;
            walk.stopFor = 90 * kMsPerSecond;
            // Each folder gets at least two files, so index 1 is the second file of the first
            // folder and always exists. The stretch begins 360000 ms in and lasts 20000 ms.
            if (fileIndex == 1) { // one short stretch of poor protection on every drive
                walk.poorFrom = 6 * 60 * kMsPerSecond;
                walk.poorFor = 20 * kMsPerSecond;
            }
            options.walk = walk;
            options.serialNumber = 100123;
            options.wavePrintInterval = 5;
            options.gpsInterval = 30;
            // Gives -1260 to -1140 here and -940 to -860 for offDc, so the two stay at least 200
            // apart.
            options.onDc = static_cast<std::int32_t>(-1200 + sequence.Between(-60, 60));
            options.offDc = static_cast<std::int32_t>(-900 + sequence.Between(-40, 40));
            options.notes = "Demo survey, pipeline section A, station " + std::to_string(series) +
                            ", test point " + std::to_string(n + 1);
            // Reuses the buffer that held the folder's name; folder is a path with its own copy by
            // now.
            const fs::path file = folder / FormatName(name, "DRVX%04u.rkm", static_cast<unsigned>(n + 1));
            // WriteRecording reports only success or failure, so errno is cleared to keep an older
            // error out of the message.
            errno = 0;
            if (!WriteRecording(file.string(), options)) {
                PrintFileDiagnostic("cannot write", file.string(), errno);
                return false;
            }
            // The end is measured from the finished file instead of being computed from the
            // options, so the next recording starts where a reader finds that this one stopped.
            WalkEndReader end(options, survey::PlanRecording(file.string(), {}));
            if (!ReadRecording(file.string(), end).Whole()) {
                PrintFileDiagnostic("cannot read back", file.string(), errno);
                return false;
            }
            walked = end.End();
            // Printed only after the file was written and read back whole, so a listed path is a
            // complete recording even if a later one fails.
            std::printf("%s\n", file.c_str());
        }
    }
    return true;
}

} // namespace

int RunDemoDrive(const Arguments& arguments) {
    std::uint64_t seed = 1;
    OptionParser parser("demo-drive", "DIR [--seed N]",
                        "Writes a simulated RKM1 logger drive into folder DIR (made when missing, and\n"
                        "refused when it holds anything): the logger's schedule and state folders and\n"
                        "two or three data folders S0000nnn with a few data files DRVX000n.rkm each,\n"
                        "recorded in both cycle orders.");
    parser.Number("--seed", "N", seed, "the same seed (default 1) always gives the same drive")
        .Notes("Use it with: kelsit-cli extract --logger-root DIR --to DEST");
    Arguments operands;
    if (auto status = parser.Parse(arguments, operands))
        return *status;
    if (operands.empty())
        return parser.UsageError("no folder given");
    if (operands.size() > 1)
        return parser.UsageError("more than one folder given");
    const std::string& folder = operands[0];

    std::error_code error;
    fs::create_directories(folder, error);
    // Covers a DIR that names an existing file, so the message gives that as the reason.
    if (!error && !fs::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        PrintFileDiagnostic("cannot make folder", folder, error.value());
        return kExitFailed;
    }
    // is_empty returns false on an error as well, so an unreadable folder also lands here and
    // error tells the two cases apart.
    if (!fs::is_empty(folder, error) || error) {
        if (error)
            PrintFileDiagnostic("cannot read folder", folder, error.value());
        else
            PrintDiagnostic("folder '" + folder + "' is not empty");
        return kExitFailed;
    }
    // The absolute, normalised path makes the printed file names usable from any working
    // directory. After a failure, whatever was written stays, so DIR must be emptied before
    // another try.
    return WriteDemoDrive(fs::absolute(folder).lexically_normal(), seed) ? kExitOk : kExitFailed;
}

} // namespace kelsit::cli
