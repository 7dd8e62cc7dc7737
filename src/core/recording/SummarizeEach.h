#pragma once
// Summaries of many files, read on several threads (a listing is bound by
// decoding, not by the disk, once files are cached) and handed over in the
// order of the files, each as soon as it and all before it are done.

#include "recording/RecordingSummary.h"

#include <functional>
#include <string>
#include <vector>

namespace kelsit {

// threads 0 means one per processor. inOrder runs on the calling thread.
void SummarizeEach(const std::vector<std::string>& files, unsigned threads,
                   const std::function<void(const RecordingSummary&)>& inOrder);

} // namespace kelsit
