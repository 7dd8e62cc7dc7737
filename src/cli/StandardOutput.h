#pragma once
// A script that reads kelsit-cli's output must not take a cut-short output
// for a whole one: a write error on standard output makes the command fail.

#include <string_view>

namespace kelsit::cli {

// Flushes standard output, so a line shows at once; the first failure's
// reason is kept for FinishStandardOutput.
void FlushStandardOutput();

// Writes text and flushes it, keeping the first failure's reason as
// FlushStandardOutput does; false when a write to standard output has failed.
bool WriteStandardOutput(std::string_view text);

// Flushes and closes standard output. When any write to it failed, reports
// "kelsit-cli: write error on standard output: REASON" and gives kExitFailed
// in place of a successful status; other statuses stay.
int FinishStandardOutput(int status);

} // namespace kelsit::cli
