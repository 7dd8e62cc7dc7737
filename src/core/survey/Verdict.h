#pragma once
// The one verdict on a check, for kelsit-cli check and the viewer's report
// alike. Nothing judged is no pass, and a recording or folder that could not
// be read leaves the survey undecided, whatever the rest showed.

#include "survey/SurveyCheck.h"

#include <string>
#include <string_view>

namespace kelsit::survey {

enum class Verdict {
    Pass,  // cycles were judged and no finding fails
    Fail,  // a finding fails
    Empty, // nothing to judge: no recordings, or not one cycle in them
    Error, // a recording, or a folder searched for them, could not be read
};

// "pass", "fail", "empty", "error".
std::string_view VerdictName(Verdict verdict);

Verdict JudgeVerdict(const CheckResult& result);

// The verdict with the count of findings, and for empty and error what was
// found: "pass (0 failing, 2 warnings)", "empty (0 failing, 0 warnings); no
// cycles in a.rkm", "error (...); a folder could not be read".
std::string VerdictText(const CheckResult& result);

} // namespace kelsit::survey
