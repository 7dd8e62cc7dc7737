/*
 * Moves batches of data points from the reading thread to a worker that feeds the pairer. Full
 * batches queue in m_ready, and emptied ones return through m_free for refilling; m_mutex guards
 * both lists and m_finishing. Finish sends the last partial batch and joins the worker.
 */
#include "convert/CompositeThread.h"

#include <system_error>

namespace kelsit {

CompositeThread::CompositeThread(CompositePairer& pairer) : m_pairer(pairer) {
    m_filling.reserve(kBatchPoints);
    // Starts at 1 because m_filling is already one of the kBatches.
    for (std::size_t i = 1; i < kBatches; ++i) {
        m_free.emplace_back();
        m_free.back().reserve(kBatchPoints);
    }
    try {
        m_thread = std::thread(&CompositeThread::Run, this);
    } catch (const std::system_error&) {
        // No thread to be had: HandOver feeds the pairer itself.
    }
}

CompositeThread::~CompositeThread() {
    Finish();
}

void CompositeThread::FeedBatch(const std::vector<DataPointRecord>& batch) {
    // Run still recycles the batches dropped here, so HandOver keeps getting free ones after a
    // failure.
    if (m_failed.load(std::memory_order_relaxed))
        return;
    CompositePairer& pairer = m_pairer;
    pairer.FeedAll(batch);
    if (pairer.Failed())
        m_failed.store(true, std::memory_order_release);
}

void CompositeThread::HandOver() {
    if (!m_thread.joinable()) {
        FeedBatch(m_filling);
        m_filling.clear();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_ready.push_back(std::move(m_filling));
    m_readyChanged.notify_one();
    // Bounds the memory: with three spares, a fourth hand-over waits if the worker has returned
    // none.
    m_freeChanged.wait(lock, [this] { return !m_free.empty(); });
    m_filling = std::move(m_free.back());
    m_free.pop_back();
}

void CompositeThread::Run() {
    for (;;) {
        std::vector<DataPointRecord> batch;
        {
            std::unique_lock lock(m_mutex);
            m_readyChanged.wait(lock, [this] { return !m_ready.empty() || m_finishing; });
            if (m_ready.empty())
                return; // finishing, and every batch is fed
            batch = std::move(m_ready.front());
            m_ready.pop_front();
        }
        // Fed without the lock, so the reading thread can queue meanwhile.
        FeedBatch(batch);
        batch.clear();
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back(std::move(batch));
        }
        m_freeChanged.notify_one();
    }
}

void CompositeThread::Finish() {
    if (!m_filling.empty())
        HandOver();
    // Makes a second call, such as the destructor's, harmless after the join.
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_readyChanged.notify_one();
    m_thread.join();
}

} // namespace kelsit
