#pragma once
// The one rule both extraction jobs store a data file by: up to three
// converter attempts, a pause between two of them that a stop request cuts
// short, no pause after the last, and the source looked at before each
// attempt, so that only the look before the attempt that succeeded lets it
// be deleted. An attempt cut short by a stop (kConversionStopped) is the last.

#include "base/ManualResetEvent.h"
#include "logger/SourceDeletion.h"
#include "recording/ResultCodes.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kelsit {

inline constexpr int kStoreAttempts = 3;

struct StoreAttempts {
    bool stored = false; // an attempt returned kConversionOk: the copy is complete and durable
    ConversionResult lastResult = kConversionOk;
    int attempts = 0;
    // The source as it was before the attempt that stored it, for DeleteCopiedSource.
    std::optional<SourceSnapshot> copied;
};

// One converter attempt on the source.
using StoreAttempt = std::function<ConversionResult()>;
// The pause between two attempts.
using RetryPause = std::function<void()>;

StoreAttempts StoreWithRetries(const std::string& source, const StoreAttempt& attempt,
                               const RetryPause& pause);

// The pause both jobs take: as long as pause, unless stop is or becomes set.
// A stop only shortens the pause; the file in hand still gets its attempts,
// as a stop ends a run after the file in hand.
RetryPause PauseUnlessStopped(const ManualResetEvent& stop, std::chrono::milliseconds pause);

} // namespace kelsit
