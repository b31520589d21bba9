// A stop asked for by a signal, taken at the next safe point of the work
// instead of where the signal finds the program.
//
// While a StopOnSignals lives, SIGINT, SIGTERM, SIGHUP and SIGPIPE only set a
// flag. A read that waits (a pipe that gives nothing, a terminal) is cut
// short by them, and the text reader gives no more bytes once a stop is
// asked for, so even an endless line ends at once. Standard output that
// cannot be written once a stop is asked for (the reader of a pipe has gone)
// is no error. The work polls stop_requested() at its safe points and ends
// with end_for_stop(); outside the scope the signals act as they did before.
#pragma once

#include <csignal>

namespace platform {

struct StopOnSignals {
  StopOnSignals();
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;
};

namespace stop_signal_detail {
extern volatile std::sig_atomic_t asked_by; // the signal, 0 while none came
} // namespace stop_signal_detail

// Whether a stop was asked for since the scope began; false outside it.
// Inline: the converter asks twice a line.
inline bool stop_requested() {
  return stop_signal_detail::asked_by != 0;
}

// How long, in milliseconds, output may still wait for a slow reader (a full
// pipe) on the way out: the stop gives all its writes together a bounded time,
// counted from the first write that had to wait, so that a reader that keeps
// up gets every record and one that takes nothing does not hold the end up.
// 0 once that time is spent; -1 while no stop is asked for.
int stop_write_wait_left_ms();

// Writes out every file and the console output that is held, puts the host
// back and ends the program as killed by the signal that asked for the stop
// (a shell sees status 128 + the signal).
[[noreturn]] void end_for_stop();

// Ends the process as killed by the signal, with the signal's default action
// (for the backends' host::leave_by_signal).
[[noreturn]] void die_by_signal(int signal);

} // namespace platform
