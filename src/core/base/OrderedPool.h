#pragma once
// Many independent jobs on a few threads, their results handed over on the
// calling thread in the order of the jobs, each as soon as it and every one
// before it are done: what is printed comes in the order it was asked for,
// whatever order the threads finish in.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelsit {

// Runs work(index, worker) for index 0 ... count-1 on up to `threads` threads
// and calls inOrder(index, result) on the calling thread in index order.
// worker numbers the thread, 0 ... threads-1, so a job may use something of
// its thread's own. With one thread (or 0, or one job) the calling thread
// works alone, handing each result over before the next job; so it does when
// no thread can be started, and fewer threads share the work when only some
// can. An exception thrown by work(i) is thrown again here once the results
// before i are handed over; no job starts after that, and the threads are
// joined before anything leaves this function.
template <typename Work, typename InOrder>
void RunInOrder(std::size_t count, unsigned threads, Work&& work, InOrder&& inOrder) {
    using Result = std::decay_t<std::invoke_result_t<Work&, std::size_t, unsigned>>;
    const auto alone = [&] {
        for (std::size_t index = 0; index < count; ++index)
            inOrder(index, work(index, 0u));
    };
    if (threads <= 1 || count <= 1) {
        alone();
        return;
    }
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };
    std::vector<Slot> slots(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::size_t next = 0;
    bool closed = false; // no job starts once the hand-over has ended

    auto run = [&](unsigned worker) {
        for (;;) {
            std::size_t index;
            {
                std::lock_guard lock(mutex);
                if (closed || next == count)
                    return;
                index = next++;
            }
            Slot slot;
            try {
                slot.result.emplace(work(index, worker));
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done = true;
            std::lock_guard lock(mutex);
            slots[index] = std::move(slot);
            ready.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned worker = 0; worker < threads && worker < count; ++worker) {
        try {
            workers.emplace_back(run, worker);
        } catch (const std::system_error&) {
            break; // the threads running take the rest
        }
    }
    if (workers.empty()) {
        alone();
        return;
    }
    // However the hand-over ends, the threads take no more jobs and are joined.
    struct JoinAtEnd {
        std::vector<std::thread>& workers;
        std::mutex& mutex;
        bool& closed;
        ~JoinAtEnd() {
            {
                std::lock_guard lock(mutex);
                closed = true;
            }
            for (std::thread& worker : workers)
                worker.join();
        }
    } joinAtEnd{workers, mutex, closed};

    for (std::size_t index = 0; index < count; ++index) {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return slots[index].done; });
            slot = std::move(slots[index]);
        }
        if (slot.error)
            std::rethrow_exception(slot.error);
        inOrder(index, std::move(*slot.result));
    }
}

} // namespace kelsit
