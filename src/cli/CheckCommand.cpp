// kelsit-cli check: judges a survey before the surveyor leaves the site, from
// the recordings on the logger or in folders: findings, coverage, the share
// that meets the criterion, and a verdict in the exit status.

#include "ChainageOption.h"
#include "CheckReport.h"
#include "Commands.h"
#include "Diagnostics.h"
#include "LoggerRootOption.h"
#include "OptionParser.h"
#include "StandardOutput.h"
#include "TerminalText.h"
#include "base/UserTexts.h"
#include "logger/LoggerDataFiles.h"
#include "logger/LoggerDrive.h"
#include "survey/SurveyCheck.h"
#include "survey/SurveyProfile.h"
#include "survey/ThresholdOptions.h"
#include "survey/Verdict.h"

#include <cstdio>
#include <vector>

namespace kelsit::cli {
namespace {

constexpr int kExitVerdictFail = 3; // fail, and empty: nothing judged is no pass

// The recordings to judge: the logger's, or those under the paths given.
std::optional<RecordingList> Recordings(const std::vector<std::string>& paths,
                                        const std::optional<std::string>& loggerRoot) {
    // Paths on the command line win: the logger is not looked for, even when a logger root was
    // given as well.
    if (!paths.empty())
        return FindRecordings(paths);
    // No logger gives no list at all and ends the command as a failure. A logger without
    // recordings still gives a list, an empty one, which goes on to be judged.
    const std::optional<std::string> root = LocateLoggerOrReport(loggerRoot);
    if (!root)
        return std::nullopt;
    return ListLoggerDataFiles(*root);
}

// The baseline survey under path, one per station series; none (after saying
// why) when a file or folder of it cannot be read or it holds no recording.
std::optional<std::vector<survey::Baseline>> Baselines(const std::string& path,
                                                       const survey::CheckThresholds& thresholds,
                                                       const survey::ChainageOptions& chainage) {
    const RecordingList list = FindRecordings({path});
    // Remembers a problem instead of returning at once, so one run names all the unreadable
    // folders and recordings of the baseline.
    bool bad = false;
    for (const std::string& folder : list.unreadable) {
        PrintFileDiagnostic("cannot read baseline folder", folder, 0);
        bad = true;
    }
    survey::ProfileOptions options;
    options.thresholds = thresholds;
    options.chainage = chainage; // placed as the survey is, so that the same places are compared
    const survey::ProfileResult profiles = survey::BuildSurveyProfiles(list.files, options);
    for (const survey::ProfileRecording& r : profiles.unreadable) {
        // A recording can be read to its end and still be unusable for want of a header; otherwise
        // the read itself says what went wrong.
        PrintDiagnostic(EscapeControls(r.path) + ": " +
                        (r.read.Whole() ? "no header" : DescribeRead(r.read)) + "; not usable as a baseline");
        bad = true;
    }
    // Said only when nothing else has been reported, so an unreadable baseline is not also called
    // an empty one.
    if (!bad && profiles.surveys.empty())
        PrintDiagnostic(EscapeControls(path) + ": no recordings to use as a baseline");
    // One bad file or folder rejects the whole baseline, even when other profiles were built: a
    // partial one would leave places without a reading, and those would be judged by the criterion
    // alone.
    if (bad || profiles.surveys.empty())
        return std::nullopt;
    std::vector<survey::Baseline> baselines;
    for (const survey::SurveyProfile& profile : profiles.surveys)
        baselines.push_back(survey::BaselineFromProfile(profile));
    return baselines;
}

} // namespace

// Parses the options, gathers the recordings and the optional baseline, has the survey judged,
// prints the report and turns the verdict into the exit status. Whatever prevents judging returns
// early; an unreadable folder or recording of the survey does not, so the rest is still reported.
int RunCheck(const Arguments& arguments) {
    survey::CheckThresholds thresholds;
    std::optional<std::string> loggerRoot;
    std::optional<std::string> baselinePath;
    bool json = false;
    OptionParser parser("check",
                        "[--criterion V] [--baseline FILE|FOLDER] [--json] [--logger-root DIR]\n"
                        "       [THRESHOLD OPTION]... [CHAINAGE OPTION]... [FILE|FOLDER]...",
                        "Judges a survey before leaving the site: the recordings of each station\n"
                        "series, in chainage order, with what is wrong or doubtful in them. With no\n"
                        "FILE or FOLDER, the attached logger's recordings, as list takes them.\n"
                        "Prints one line per finding (series, chainage from-to, time from-to, kind,\n"
                        "detail), a summary per recording and per survey, and the verdict. Kinds that\n"
                        "fail a survey: below-criterion, recording-gap, no-interruption, coverage-gap,\n"
                        "damaged; warnings: gps-gap, rejected-fix, standing-still, spike, overlap,\n"
                        "no-contact, ac-hazard, overprotection. A cycle with no contact (On and Off as\n"
                        "for no-interruption, both from -0.3 to 0.1 V: the reference cell off the soil\n"
                        "or a lead open) is not judged: it ends any run it could extend and counts as\n"
                        "not meeting.\n"
                        "Past 100 findings of one kind in a recording, one more stands for the rest:\n"
                        "\"and 2,999,900 more rejected fixes, first at ..., last at ...\".\n"
                        "A GPS fix counts for position when its solution is valid, it has 4 or more\n"
                        "satellites, it is not at 0/0 and it is not more than 15 m/s from the fix\n"
                        "before; chainage is the header's plus the distance walked along such fixes.\n"
                        "\n"
                        "With --baseline, a survey of the same station series taken depolarised or\n"
                        "before the protection was on: the polarisation shift at a chainage is the\n"
                        "Off minus the baseline's Off there (interpolated along the baseline; none\n"
                        "where the baseline has no reading within 5 m), and it meets the 100 mV rule\n"
                        "at -0.100 V or below. A place is protected when it meets either rule: then\n"
                        "below-criterion and below-polarisation (3 or more cycles missing the shift)\n"
                        "are warnings, and unprotected (3 or more cycles meeting neither; where the\n"
                        "baseline has no reading, the criterion alone) fails the survey.");
    AddLoggerRootOption(parser, loggerRoot);
    parser.Flag("--json", json, "print one JSON document instead of lines");
    parser.Value("--baseline", "FILE|FOLDER", baselinePath,
                 "judge the polarisation shift against this survey as well (see above)");
    // The lambda runs later, inside Parse, and holds references to the table entry and to
    // thresholds. Both must still exist then, so thresholds is declared before the parser and the
    // loop variable is a reference into the table, not a copy.
    for (const survey::ThresholdOption& option : survey::ThresholdOptions())
        parser.Checked(
            option.name, option.valueName,
            [&option, &thresholds](const std::string& value) {
                return survey::SetThreshold(option, value, thresholds);
            },
            option.help);
    // Like thresholds, the words are filled by Parse and must outlive it. They are turned into
    // options only afterwards.
    survey::ChainageWords chainageWords;
    AddChainageOptions(parser, chainageWords);
    parser.Notes("Numbers are plain decimals (-0.9, 120), each threshold within a range that a\n"
                 "usage error names. A negative value is written with '=': --criterion=-0.9.\n"
                 "Verdict: pass, fail (a finding that fails), empty (no recordings, or not one\n"
                 "cycle in them: nothing judged) or error (a file or folder could not be read).\n"
                 "Exit status: 0 pass, 3 fail or empty, 1 error (or no logger found, or standard\n"
                 "output could not be written), 2 usage error.");
    // The operands left after the options: the files and folders to judge, or none for the
    // logger's recordings.
    std::vector<std::string> paths;
    if (auto status = parser.Parse(arguments, paths))
        return *status;
    // Checked before the chainage words are read, so a bad logger root is reported without opening
    // posts or route files.
    if (!LoggerRootIsUsable(parser, loggerRoot))
        return kExitUsage;
    // Shared by the survey and its baseline. Different options for the two would compare readings
    // from different places.
    survey::ChainageOptions chainage;
    if (const auto status = ReadChainageOptions(parser, chainageWords, chainage))
        return *status;

    const std::optional<RecordingList> list = Recordings(paths, loggerRoot);
    if (!list)
        return kExitFailed;
    // Named here but not a reason to stop: the recordings that were found are still judged, and
    // the folders are carried into the result below.
    for (const std::string& folder : list->unreadable)
        PrintFileDiagnostic("cannot read folder", folder, 0);
    // Stays empty without --baseline. That is different from a baseline that cannot be used, which
    // ends the command before anything is judged.
    std::optional<std::vector<survey::Baseline>> baselines;
    if (baselinePath) {
        baselines = Baselines(*baselinePath, thresholds, chainage);
        if (!baselines)
            return kExitFailed;
    }
    // The check gets a pointer into the local optional, or null when there is no baseline and the
    // criterion alone decides. It is given the files only, so the unreadable folders have to be
    // added afterwards, before the report is built and the verdict taken.
    survey::CheckResult result =
        survey::CheckSurvey(list->files, thresholds, 0, baselines ? &*baselines : nullptr, chainage);
    result.unreadableFolders = list->unreadable;
    // Recordings that could not be judged are also named as diagnostics, apart from the report, so
    // they are noticed when the output goes to a file or another program.
    for (const survey::RecordingCheck& r : result.recordings)
        if (!r.Judged())
            PrintDiagnostic(EscapeControls(r.path) + ": " + DescribeRead(r.read) + "; not judged");
    // The rules handed to the report. The shift is filled in only with a baseline; left empty, it
    // keeps the threshold from appearing as a rule that was applied when no shift could be worked
    // out.
    CheckRules rules{thresholds.criterion, std::nullopt};
    if (baselines)
        rules.polarisationShift = thresholds.polarisationShift;
    // Either form is built whole from the same result before anything is written, so --json
    // changes the output but not the verdict.
    const std::string report = json ? CheckJson(result, rules) : CheckText(result, rules);
    // A report cut short is no verdict: the reason follows at exit.
    if (!WriteStandardOutput(report))
        return kExitFailed;
    // Pass gives 0, Fail and Empty give 3, and Error leaves the switch for the status at the end.
    // A script can thus tell a survey that failed from a check that could not be completed. With
    // no default case, a verdict added later without a case of its own would also end in
    // kExitFailed, not in a pass.
    switch (survey::JudgeVerdict(result)) {
    case survey::Verdict::Pass:
        return kExitOk;
    case survey::Verdict::Fail:
    case survey::Verdict::Empty:
        return kExitVerdictFail;
    case survey::Verdict::Error:
        break;
    }
    return kExitFailed;
}

} // namespace kelsit::cli
