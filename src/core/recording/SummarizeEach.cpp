/*
 * Summarizes files on a pool of threads and passes each summary to the caller's callback in file
 * order.
 */
#include "recording/SummarizeEach.h"

#include "base/OrderedPool.h"

#include <algorithm>
#include <thread>

namespace kelsit {

void SummarizeEach(const std::vector<std::string>& files, unsigned threads,
                   const std::function<void(const RecordingSummary&)>& inOrder) {
    // hardware_concurrency gives 0 when the count is unknown, hence the minimum of one.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    RunInOrder(
        files.size(), threads, [&](std::size_t index, unsigned) { return SummarizeRecording(files[index]); },
        [&](std::size_t, const RecordingSummary& summary) { inOrder(summary); });
}

} // namespace kelsit
