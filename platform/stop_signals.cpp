/*
 * Turns the stop signals into one flag that the work polls, and carries out the ending once it is
 * set. The constructor saves the old signal actions in a single shared array and the destructor
 * puts them back, so one scope lives at a time.
 */
#include "platform/stop_signals.h"

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/text_file.h"

#include <array>
#include <chrono>
#include <csignal>
#include <unistd.h>

namespace platform {

volatile std::sig_atomic_t stop_signal_detail::asked_by = 0;

namespace {

constexpr std::array stop_signals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::array<struct sigaction, stop_signals.size()> previous{};

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds write_wait_on_stop{2000};
Clock::time_point write_wait_ends{}; // the epoch while no write has waited

extern "C" void note_stop(int signal) {
  // The first signal wins: SIGINT followed by SIGTERM still ends with status 130.
  if (stop_signal_detail::asked_by == 0) stop_signal_detail::asked_by = signal;
}

} // namespace

// No SA_RESTART: a read that waits returns, so the stop is taken at once.
StopOnSignals::StopOnSignals() {
  // Cleared before the handlers go in, so a signal arriving during the loop is kept.
  stop_signal_detail::asked_by = 0;
  write_wait_ends = {};
  struct sigaction action = {};
  action.sa_handler = note_stop;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < stop_signals.size(); ++i)
    sigaction(stop_signals[i], &action, &previous[i]);
}

StopOnSignals::~StopOnSignals() {
  for (std::size_t i = 0; i < stop_signals.size(); ++i)
    sigaction(stop_signals[i], &previous[i], nullptr);
  stop_signal_detail::asked_by = 0;
}

int stop_write_wait_left_ms() {
  if (!stop_requested()) return -1;
  const Clock::time_point now = Clock::now();
  // The first call after a stop fixes the deadline: a call 500 ms later gets 1500, one after 2000
  // ms gets 0.
  if (write_wait_ends == Clock::time_point{}) write_wait_ends = now + write_wait_on_stop;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(write_wait_ends - now);
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void end_for_stop() {
  write_out_standard_output();
  flush_open_files();
  host::restore();
  host::leave_by_signal(stop_signal_detail::asked_by);
}

void die_by_signal(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // While blocked, the raised signal would only stay pending; unblocking follows the default
  // action so that note_stop cannot take it.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  ::_exit(128 + signal); // a signal whose default is not to end the process
}

} // namespace platform
