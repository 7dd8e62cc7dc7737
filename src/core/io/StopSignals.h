#pragma once
// The signals that end a program from outside: SIGTERM (shutdown, logout),
// SIGHUP (the terminal or the session went away) and SIGINT (Ctrl-C). Caught
// while a StopSignals lives, so that the work in hand can end cleanly instead
// of midway through a file. A handler may safely do next to nothing, so it
// only writes the signal's number into a pipe; the program reads it where it
// can act: an event loop watching ReadEnd(), or a thread blocked in Wait().

#include <string>

namespace kelsit {

class StopSignals {
  public:
    // Catches the three signals; one StopSignals at a time in a process (a
    // second one catches nothing).
    StopSignals();
    // Puts back what the signals did before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the signals could not be caught: they then act as before.
    bool Catching() const { return m_catching; }
    // Readable once a signal was caught (or Interrupt called).
    int ReadEnd() const;
    // The next signal caught, 0 when none is waiting; never blocks.
    int Take();
    // Blocks until a signal is caught and gives it, or gives 0 once Interrupt
    // is called. One reader at a time.
    int Wait();
    // Ends a Wait on another thread.
    void Interrupt();

  private:
    bool m_catching = false;
};

// "SIGTERM", "SIGINT", "SIGHUP"; "signal N" for another.
std::string SignalName(int signal);

// A program ended by a signal exits with 128 + the signal, as a shell shows it.
constexpr int SignalExitStatus(int signal) {
    return 128 + signal;
}

// What a program ended by the signal tells its user: the file whose
// conversion it cut short (empty: none was in hand).
std::string StoppedBySignalText(int signal, const std::string& cutShort);

} // namespace kelsit
