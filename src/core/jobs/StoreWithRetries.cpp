/*
 * Repeats a converter attempt until it succeeds, is stopped or has used up kStoreAttempts, looking
 * at the source afresh before each.
 */
#include "jobs/StoreWithRetries.h"

namespace kelsit {

StoreAttempts StoreWithRetries(const std::string& source, const StoreAttempt& attempt,
                               const RetryPause& pause) {
    StoreAttempts result;
    for (result.attempts = 1;; ++result.attempts) {
        result.copied = TakeSourceSnapshot(source);
        result.lastResult = attempt();
        if (result.lastResult == kConversionOk) {
            result.stored = true;
            return result;
        }
        if (result.attempts == kStoreAttempts || result.lastResult == kConversionStopped) {
            // A snapshot leaves here only with a stored copy, as it is what permits deleting the
            // source.
            result.copied.reset();
            return result;
        }
        pause();
    }
}

// The returned pause holds stop by reference, so the event must outlive it.
RetryPause PauseUnlessStopped(const ManualResetEvent& stop, std::chrono::milliseconds pause) {
    return [&stop, pause] { stop.Wait(pause); };
}

} // namespace kelsit
