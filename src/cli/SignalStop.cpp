#include "SignalStop.h"

#include <system_error>

namespace kelsit::cli {

SignalStop::SignalStop() {
    m_signals.emplace();
    if (!m_signals->Catching())
        return;
    try {
        m_watch = std::thread([this] {
            // Later signals find the work stopping already.
            if (const int signal = m_signals->Wait(); signal != 0) {
                m_signal.store(signal);
                m_stop.request_stop();
            }
        });
    } catch (const std::system_error&) {
        // Caught but never acted on, the signals would not even end the
        // program: they go back to what they did before.
        m_signals.reset();
    }
}

SignalStop::~SignalStop() {
    if (m_watch.joinable()) {
        m_signals->Interrupt();
        m_watch.join();
    }
}

} // namespace kelsit::cli
