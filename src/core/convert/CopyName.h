#pragma once
// The name a recording's copy is stored under in a destination folder. Two
// recordings can share a name stem (same station series, chainage and start
// second, e.g. after the logger's clock was reset): a copy with other bytes
// under the name is kept and this recording takes the next free variant. The
// same bytes are the same recording extracted again.

#include <string>

namespace kelsit {

struct CopyPlace {
    std::string stem;           // the stem or its variant ("_2", "_3", ...)
    bool alreadyStored = false; // a copy with the same bytes is there now
};

// nameStem includes the destination prefix; contentsPath holds the recording's bytes.
CopyPlace ChooseCopyStem(const std::string& nameStem, const std::string& contentsPath);

} // namespace kelsit
