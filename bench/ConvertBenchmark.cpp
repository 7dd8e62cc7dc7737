// Converting a realistic 100 MB data file: our converter against the
// straightforward plain-printf converter, in pairs of runs one after the
// other (so a busy machine slows both alike), on all the cores this process
// may use and pinned to one core; the outputs compared byte for byte; and the
// converter's peak resident memory; and, after each conversion, the I/O floor
// of the same outputs (see IoFloor.h), on the same cores.
//
// Run: build/bin/ConvertBenchmark [--size-mb=N] [--pairs=N] [benchmark options]
// Goals: median speed-up >= 20x on two cores and >= 14x on one core, outputs
// identical, within 1.3x of the I/O floor on two cores, peak resident memory
// <= 16 MB.

#include "BenchSupport.h"
#include "IoFloor.h"
#include "PrintfBaselineConverter.h"
#include "convert/ConvertDataFile.h"
#include "io/FileCopy.h"
#include "recording/DataFileBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace kelsit;
using namespace bench;

namespace {

std::string g_folder; // temporary folder of this run, ending in "/"
std::string g_source; // the generated data file
std::uint64_t g_sourceSize = 0;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage); // every thread of the process
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
    int result = 0;
};

Timing Measure(const std::function<int()>& convert) {
    Timing timing;
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    timing.result = convert();
    timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.cpu = CpuSeconds() - cpuStart;
    return timing;
}

// Pins this thread, and so the converter's threads started from it, to the
// first core it may use; restores the old set at the end.
class OneCore {
  public:
    OneCore() {
        ::sched_getaffinity(0, sizeof m_old, &m_old);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_old)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { ::sched_setaffinity(0, sizeof m_old, &m_old); }

  private:
    cpu_set_t m_old;
};

struct Figures {
    std::vector<double> ours, baseline, oursCpu, baselineCpu, speedUps;
    std::vector<double> floor, overFloor;
    bool failed = false;
};
Figures g_figures[2]; // all cores, one core
IoFloor g_floor;

// The floor's time right after a conversion, and ours against it.
bool MeasureFloor(Figures& figures, const std::string& oursPrefix, double oursWall) {
    if (!g_floor.Loaded() && !g_floor.Load(oursPrefix, g_source))
        return false;
    const std::string floorPrefix = FreshFolder(g_folder, "floor");
    const Timing floor = Measure([&] { return g_floor.Write(floorPrefix); });
    if (floor.result != 0)
        return false;
    figures.floor.push_back(floor.wall);
    figures.overFloor.push_back(oursWall / floor.wall);
    return true;
}

void PairedConversions(benchmark::State& state) {
    const bool oneCore = state.range(0) == 1;
    std::optional<OneCore> pin;
    if (oneCore)
        pin.emplace();
    Figures& figures = g_figures[oneCore ? 1 : 0];
    for (auto _ : state) {
        const std::string baselinePrefix = FreshFolder(g_folder, "baseline");
        const std::string oursPrefix = FreshFolder(g_folder, "ours");
        const Timing baseline = Measure([&] { return PrintfBaselineConvert(g_source, baselinePrefix); });
        const Timing ours =
            Measure([&] { return ConvertDataFile(g_source, oursPrefix, 1, NameStampZone::Local); });
        if (ours.result != 0 || baseline.result != 0) {
            figures.failed = true;
            state.SkipWithError("conversion failed");
            break;
        }
        if (!MeasureFloor(figures, oursPrefix, ours.wall)) {
            figures.failed = true;
            state.SkipWithError("writing the I/O floor failed");
            break;
        }
        state.SetIterationTime(ours.wall);
        figures.ours.push_back(ours.wall);
        figures.baseline.push_back(baseline.wall);
        figures.oursCpu.push_back(ours.cpu);
        figures.baselineCpu.push_back(baseline.cpu);
        figures.speedUps.push_back(baseline.wall / ours.wall);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_sourceSize));
    state.counters["speed-up"] = Median(figures.speedUps);
}

// Every file of one folder equals its namesake in the other.
bool SameOutputs(const std::string& ours, const std::string& baseline) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(baseline)) {
        const fs::path mine = fs::path(ours) / entry.path().filename();
        if (!SameFileContents(mine.string(), entry.path().string())) {
            std::printf("DIFFERS: %s\n", entry.path().filename().c_str());
            return false;
        }
        ++count;
    }
    std::size_t oursCount = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ours))
        ++oursCount;
    return count == oursCount && count == 6;
}

// Peak resident memory of a child process that converts the file, in kB.
long PeakResidentKb(const std::string& source, const std::string& prefix) {
    return bench::PeakResidentKb(
        [&] { return ConvertDataFile(source, prefix, 1, NameStampZone::Local) == 0; });
}

// Prints one mode's pairs and medians; true when its goals are met. The floor
// has its goal where the formatting can run beside the I/O, on two cores: on
// one, the formatting of 400 MB of text alone takes most of a floor.
bool Report(const char* mode, const Figures& figures, double goal, bool floorGoal) {
    std::printf("\n%s, %zu paired runs (wall s / CPU s):\n", mode, figures.ours.size());
    for (std::size_t i = 0; i < figures.ours.size(); ++i)
        std::printf("  pair %zu: printf baseline %7.3f / %7.3f   ConvertDataFile %6.3f / %6.3f   %6.2fx\n",
                    i + 1, figures.baseline[i], figures.baselineCpu[i], figures.ours[i], figures.oursCpu[i],
                    figures.speedUps[i]);
    const double speedUp = Median(figures.speedUps);
    std::printf(
        "  median: baseline %.3f s, ConvertDataFile %.3f s (%.1f MB/s), speed-up %.2fx (goal >= %.0fx: %s)\n",
        Median(figures.baseline), Median(figures.ours), g_sourceSize / 1e6 / Median(figures.ours), speedUp,
        goal, speedUp >= goal ? "met" : "NOT met");
    std::printf("  median CPU: baseline %.3f s, ConvertDataFile %.3f s (CPU ratio %.2fx)\n",
                Median(figures.baselineCpu), Median(figures.oursCpu),
                Median(figures.baselineCpu) / Median(figures.oursCpu));
    if (figures.floor.empty())
        return speedUp >= goal;
    const double overFloor = Median(figures.overFloor);
    std::printf("  I/O floor (copy and flush it, write the same CSV bytes): ");
    for (double seconds : figures.floor)
        std::printf("%.3f s ", seconds);
    if (!floorGoal) {
        std::printf("\n  median: ConvertDataFile %.2fx the floor (the goal is for all cores)\n", overFloor);
        return speedUp >= goal;
    }
    std::printf("\n  median: ConvertDataFile %.2fx the floor (goal <= 1.3x: %s)\n", overFloor,
                overFloor <= 1.3 ? "met" : "NOT met");
    return speedUp >= goal && overFloor <= 1.3;
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t sizeMb = NumberOption(argc, argv, "--size-mb=", 100);
    const int pairs = static_cast<int>(std::max<std::uint64_t>(1, NumberOption(argc, argv, "--pairs=", 3)));
    benchmark::Initialize(&argc, argv);

    g_folder = MakeRunFolder();
    if (g_folder.empty())
        return 1;
    g_source = g_folder + "DRVX0001.rkm";
    RecordingOptions options; // on-first, firmware 1.11, bursts every 10 minutes, a fix a minute
    options.targetSize = sizeMb * 1000 * 1000;
    if (!WriteRecording(g_source, options))
        return 1;
    g_sourceSize = fs::file_size(g_source);
    std::printf("Generated %s: %.1f MB\n", g_source.c_str(), g_sourceSize / 1e6);
    PrintLoad("before");

    benchmark::RegisterBenchmark("PairedConversions/all_cores", PairedConversions)
        ->Arg(0)
        ->Iterations(pairs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PairedConversions/one_core", PairedConversions)
        ->Arg(1)
        ->Iterations(pairs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    PrintLoad("after");

    int status = 0;
    if (!g_figures[0].ours.empty() || !g_figures[1].ours.empty()) {
        const bool same = SameOutputs(g_folder + "ours/", g_folder + "baseline/");
        if (!g_figures[0].ours.empty())
            Report("All cores", g_figures[0], 20, true);
        if (!g_figures[1].ours.empty())
            Report("One core (pinned, as taskset -c 0)", g_figures[1], 14, false);
        std::printf("\nOutputs byte-identical to the baseline: %s\n", same ? "yes" : "NO");
        if (!same)
            status = 1;
    }
    if (g_figures[0].failed || g_figures[1].failed)
        status = 1;

    g_floor.Release();
    // Peak memory must not grow with the file: a small file against the large one.
    const std::string small = g_folder + "small.rkm";
    RecordingOptions smallOptions;
    smallOptions.targetSize = 1000 * 1000;
    WriteRecording(small, smallOptions);
    const long smallKb = PeakResidentKb(small, FreshFolder(g_folder, "rss-small"));
    const long largeKb = PeakResidentKb(g_source, FreshFolder(g_folder, "rss-large"));
    std::printf("Peak resident memory converting 1 MB: %ld kB; %.0f MB: %ld kB (goal <= 16384 kB: %s)\n",
                smallKb, g_sourceSize / 1e6, largeKb,
                largeKb >= 0 && largeKb <= 16 * 1024 ? "met" : "NOT met");
    if (largeKb < 0 || largeKb > 16 * 1024)
        status = 1;

    fs::remove_all(g_folder);
    benchmark::Shutdown();
    return status;
}
