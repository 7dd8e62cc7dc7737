#pragma once
// SIGTERM, SIGINT and SIGHUP while a command converts files (a shutdown, a
// logout, a closed terminal, Ctrl-C): caught, and turned into a stop request
// on the command's work, so that the file in hand is cut short cleanly instead
// of left half-written under its final names. A thread of its own waits for
// them, as the command's own thread is busy with the work.

#include "io/StopSignals.h"

#include <atomic>
#include <optional>
#include <stop_token>
#include <thread>

namespace kelsit::cli {

class SignalStop {
  public:
    // Catches the signals from here on.
    SignalStop();
    // Lets them act as before again.
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // Requested once a signal was caught.
    std::stop_token Token() const { return m_stop.get_token(); }
    // The first signal caught, 0 before.
    int Signal() const { return m_signal.load(); }

  private:
    std::optional<StopSignals> m_signals; // none: the signals act as before
    std::stop_source m_stop;
    std::atomic<int> m_signal{0};
    std::thread m_watch;
};

} // namespace kelsit::cli
