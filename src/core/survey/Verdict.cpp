/*
 * Turns a finished check into one verdict and the one-line text that reports it. JudgeVerdict
 * decides from the whole result. VerdictText totals the findings of recordings and surveys, asks
 * JudgeVerdict, and adds a reason when there was nothing to judge or something could not be read.
 * The functions only read the result, so they can be called in any order.
 */
#include "survey/Verdict.h"

namespace kelsit::survey {
namespace {

bool AnyUnjudged(const CheckResult& result) {
    for (const RecordingCheck& r : result.recordings)
        if (!r.Judged())
            return true;
    return false;
}

bool AnyCycles(const CheckResult& result) {
    for (const RecordingCheck& r : result.recordings)
        if (r.cycles > 0)
            return true;
    return false;
}

std::string Nothing(const CheckResult& result) {
    if (result.recordings.empty())
        return "no recordings";
    std::string names;
    for (const RecordingCheck& r : result.recordings)
        names += (names.empty() ? "" : ", ") + r.path;
    return "no cycles in " + names;
}

// Both causes may be present and are then joined with a comma. JudgeVerdict returns Error only if
// at least one of them holds, so the text is not empty in that case.
std::string Unread(const CheckResult& result) {
    std::string text = result.unreadableFolders.empty() ? "" : "a folder could not be read";
    if (AnyUnjudged(result))
        text += std::string(text.empty() ? "" : ", ") + "a file could not be judged";
    return text;
}

} // namespace

std::string_view VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Fail:
        return "fail";
    case Verdict::Empty:
        return "empty";
    case Verdict::Error:
        return "error";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

Verdict JudgeVerdict(const CheckResult& result) {
    // The order sets the precedence: an unread folder or recording outranks a failing finding, and
    // a failing finding outranks the lack of cycles.
    if (!result.unreadableFolders.empty() || AnyUnjudged(result))
        return Verdict::Error;
    if (!result.pass)
        return Verdict::Fail;
    return AnyCycles(result) ? Verdict::Pass : Verdict::Empty;
}

std::string VerdictText(const CheckResult& result) {
    // A grouped finding counts every finding it stands for.
    std::uint64_t failing = 0, warnings = 0;
    auto count = [&](const std::vector<Finding>& findings, ProtectionRule rule) {
        for (const Finding& f : findings)
            (Fails(f.kind, rule) ? failing : warnings) += f.Count();
    };
    for (const RecordingCheck& r : result.recordings)
        count(r.findings, r.Rule());
    for (const SurveyCheck& s : result.surveys)
        count(s.findings, ProtectionRule::Criterion);
    const Verdict verdict = JudgeVerdict(result);
    std::string text = std::string(VerdictName(verdict)) + " (" + std::to_string(failing) + " failing, " +
                       std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s") + ")";
    if (verdict == Verdict::Empty)
        text += "; " + Nothing(result);
    else if (verdict == Verdict::Error)
        text += "; " + Unread(result);
    return text;
}

} // namespace kelsit::survey
