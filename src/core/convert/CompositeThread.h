#pragma once
// The COMPOSITE file's rows, about half of all bytes a conversion writes, are
// formatted on a thread of their own while the reading thread writes the other
// CSV files. Data points cross over in batches through a short queue, so memory
// stays flat and, on a single free core, the two sides take turns once a batch.

#include "convert/CompositePairer.h"
#include "recording/DataFileRecords.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kelsit {

class CompositeThread {
  public:
    static constexpr std::size_t kBatchPoints = 4096;
    static constexpr std::size_t kBatches = 4; // one filling, the rest queued or in work

    // Starts feeding `pairer`, whose file is open; the pairer is not to be
    // touched by anyone else until Finish returns. Should no thread be
    // available, the batches are fed on the caller's thread instead.
    explicit CompositeThread(CompositePairer& pairer);
    ~CompositeThread(); // finishes
    CompositeThread(const CompositeThread&) = delete;
    CompositeThread& operator=(const CompositeThread&) = delete;

    void Feed(const DataPointRecord& point) {
        m_filling.push_back(point);
        if (m_filling.size() == kBatchPoints)
            HandOver();
    }

    // True once a write to the COMPOSITE file failed; later points are dropped.
    bool Failed() const { return m_failed.load(std::memory_order_acquire); }

    // Hands over what is left and waits until every point fed has reached the
    // pairer, which then belongs to the caller again.
    void Finish();

  private:
    void HandOver();
    void FeedBatch(const std::vector<DataPointRecord>& batch);
    void Run();

    CompositePairer& m_pairer;
    std::vector<DataPointRecord> m_filling;
    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    std::condition_variable m_freeChanged;
    std::deque<std::vector<DataPointRecord>> m_ready; // fed in this order
    std::vector<std::vector<DataPointRecord>> m_free;
    bool m_finishing = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace kelsit
