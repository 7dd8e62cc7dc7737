#pragma once
// One function per kelsit-cli command; each gets the arguments after the
// command word and returns the process exit status.

#include <string>
#include <vector>

namespace kelsit::cli {

using Arguments = std::vector<std::string>;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// convert [--logger-root DIR] [--extract-only] [--delete-source] [--utc] [-j N] --to DIR FILE...
int RunConvert(const Arguments& arguments);

// list [--logger-root DIR] [FOLDER|FILE]... [--to DEST] [--json]: recordings at a glance.
int RunList(const Arguments& arguments);

// check [--criterion V] [--json] [--logger-root DIR] [THRESHOLD OPTION]... [FILE|FOLDER]...:
// judges a survey; exit 0 pass, 3 fail.
int RunCheck(const Arguments& arguments);

// info FILE: one recording's summary and header fields.
int RunInfo(const Arguments& arguments);

// export --format kml|gpx|xlsx|csv [--logger-root DIR] ... --to DIR FILE...
int RunExport(const Arguments& arguments);

// demo-file FILE [--seed N]
int RunDemoFile(const Arguments& arguments);

// locate [--logger-root DIR]: prints the logger drive's root folder.
int RunLocate(const Arguments& arguments);

// schedule show FILE: prints a schedule file's fields.
// schedule write SLOT FILE [--logger-root DIR]: writes it onto the logger as schSLOT.bin.
int RunSchedule(const Arguments& arguments);

// calibrate (--all-ranges [--with-ac] | --ac RANGE | --dc RANGE) [--source-mv MV]
// [--logger-root DIR]: writes the calibration request onto the logger.
int RunCalibrate(const Arguments& arguments);

// extract [--logger-root DIR] --to DEST [--convert] [--delete-source] [--open] [--utc]:
// copies (and converts) the logger's data files into DEST.
int RunExtract(const Arguments& arguments);

// demo-drive DIR [--seed N]: writes a simulated logger drive into DIR.
int RunDemoDrive(const Arguments& arguments);

} // namespace kelsit::cli
