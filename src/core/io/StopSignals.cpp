#include "io/StopSignals.h"

#include "base/FormatText.h"
#include "base/UserTexts.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kelsit {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// The pipe lives as long as the process: a handler still running on another
// thread when the signals are given back never writes into a descriptor that
// was closed and reused.
struct SignalPipe {
    int readEnd = -1;
    int writeEnd = -1;
};

const SignalPipe& ThePipe() {
    static const SignalPipe pipe = [] {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return SignalPipe{};
        return SignalPipe{ends[0], ends[1]};
    }();
    return pipe;
}

// The write end while a StopSignals catches, else -1; read by the handler.
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");

struct sigaction g_before[kSignalCount];

// The next byte in the pipe; 0 when there is none.
unsigned char ReadByte(int fd) {
    unsigned char byte = 0;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    return byte;
}

void WriteByte(int fd, unsigned char byte) {
    // A full pipe already holds a byte for the reader.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

void OnStopSignal(int signal) {
    const int savedErrno = errno;
    const int fd = g_writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0)
        WriteByte(fd, static_cast<unsigned char>(signal));
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals() {
    const SignalPipe& pipe = ThePipe();
    int expected = -1;
    if (pipe.writeEnd < 0 || !g_writeEnd.compare_exchange_strong(expected, pipe.writeEnd))
        return;
    // What an earlier catcher left unread is not this one's signal.
    char unread[64];
    while (::read(pipe.readEnd, unread, sizeof unread) > 0) {
    }
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the interrupted calls go on; the work looks at its stop
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kStopSignals[i], &action, &g_before[i]);
    m_catching = true;
}

StopSignals::~StopSignals() {
    if (!m_catching)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kStopSignals[i], &g_before[i], nullptr);
    g_writeEnd.store(-1);
}

int StopSignals::ReadEnd() const {
    return ThePipe().readEnd;
}

int StopSignals::Take() {
    return m_catching ? ReadByte(ThePipe().readEnd) : 0;
}

int StopSignals::Wait() {
    if (!m_catching)
        return 0;
    const int fd = ThePipe().readEnd;
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got == 1)
            return byte;
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return 0;
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, -1) < 0 && errno != EINTR)
            return 0;
    }
}

void StopSignals::Interrupt() {
    if (m_catching)
        WriteByte(ThePipe().writeEnd, 0);
}

std::string SignalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    }
    return "signal " + std::to_string(signal);
}

std::string StoppedBySignalText(int signal, const std::string& cutShort) {
    const std::string name = SignalName(signal);
    if (cutShort.empty())
        return FormatText(kStoppedBySignalMessage, name.c_str());
    return FormatText(kCutShortBySignalMessage, name.c_str(), cutShort.c_str());
}

} // namespace kelsit
