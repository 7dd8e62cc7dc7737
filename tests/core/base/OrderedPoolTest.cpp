#include "base/OrderedPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace kelsit;

// Each job waits for the one after it, so they finish last first; the
// results still come in the order of the jobs, on the calling thread.
TEST(OrderedPool, ResultsComeInTheOrderOfTheJobsWhateverOrderTheyFinishIn) {
    constexpr std::size_t kJobs = 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> finished(kJobs, false);
    std::vector<std::size_t> finishOrder;
    std::set<unsigned> workers;
    std::vector<std::size_t> handedOver;
    const std::thread::id caller = std::this_thread::get_id();

    RunInOrder(
        kJobs, kJobs,
        [&](std::size_t index, unsigned worker) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return index + 1 == kJobs || finished[index + 1]; });
            finished[index] = true;
            finishOrder.push_back(index);
            workers.insert(worker);
            changed.notify_all();
            return "result " + std::to_string(index);
        },
        [&](std::size_t index, const std::string& result) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(result, "result " + std::to_string(index));
            handedOver.push_back(index);
        });
    EXPECT_EQ(finishOrder, (std::vector<std::size_t>{3, 2, 1, 0}));
    EXPECT_EQ(handedOver, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(workers, (std::set<unsigned>{0, 1, 2, 3}));
}

// A failure is a result like any other, handed over in its place; an
// exception is thrown again after the results before it, and none after it
// are handed over.
TEST(OrderedPool, FailuresAndExceptionsStayWithTheirJob) {
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        std::vector<std::pair<std::size_t, int>> handedOver;
        auto run = [&] {
            RunInOrder(
                6, threads,
                [](std::size_t index, unsigned) {
                    if (index == 3)
                        throw std::runtime_error("job 3");
                    return index == 1 ? -4 : 0; // job 1 fails with its code
                },
                [&](std::size_t index, int result) { handedOver.emplace_back(index, result); });
        };
        try {
            run();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "job 3");
        }
        EXPECT_EQ(handedOver, (std::vector<std::pair<std::size_t, int>>{{0, 0}, {1, -4}, {2, 0}}));
    }
}

// One thread is the calling thread alone: each job's result is handed over
// before the next job starts, and the worker number is 0.
TEST(OrderedPool, OneThreadWorksOnTheCallingThreadJobByJob) {
    for (unsigned threads : {0u, 1u}) {
        std::vector<std::string> steps;
        const std::thread::id caller = std::this_thread::get_id();
        RunInOrder(
            3, threads,
            [&](std::size_t index, unsigned worker) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(worker, 0u);
                steps.push_back("work " + std::to_string(index));
                return index;
            },
            [&](std::size_t index, std::size_t) { steps.push_back("hand " + std::to_string(index)); });
        EXPECT_EQ(steps,
                  (std::vector<std::string>{"work 0", "hand 0", "work 1", "hand 1", "work 2", "hand 2"}));
    }
}
