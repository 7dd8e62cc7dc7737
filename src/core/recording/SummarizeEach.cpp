#include "recording/SummarizeEach.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kelsit {

void SummarizeEach(const std::vector<std::string>& files, unsigned threads,
                   const std::function<void(const RecordingSummary&)>& inOrder) {
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(files.size()));
    std::vector<std::optional<RecordingSummary>> done(files.size());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable ready;

    auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            RecordingSummary summary = SummarizeRecording(files[i]);
            std::lock_guard lock(mutex);
            done[i] = std::move(summary);
            ready.notify_one();
        }
    };
    if (threads <= 1) {
        for (const std::string& file : files)
            inOrder(SummarizeRecording(file));
        return;
    }
    // This thread only hands the summaries over, in order.
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return done[i].has_value(); });
        RecordingSummary summary = std::move(*done[i]);
        done[i].reset();
        lock.unlock();
        inOrder(summary);
    }
}

} // namespace kelsit
