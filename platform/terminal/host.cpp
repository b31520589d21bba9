// The host seam of the terminal backend: the real terminal, the real clock
// and the host's audio output.
//
// Nothing is set up before it is needed: the terminal on the first screen
// or input, the audio device on the first tone. Waiting never spins: every
// wait is one poll() on the terminal and on a pipe that the signal handlers
// write to (resize, resume after Ctrl-Z), with no timeout unless the program
// has a deadline of its own (a delay, a key poll while a tone sounds), so an
// idle program does not wake. A resize or resumption that comes while the
// program is busy is also raised as a host event (platform/host_events.h),
// which long work serves at its pauses.
//
// SIGINT, SIGTERM, SIGHUP and the other fatal signals put the terminal back
// before the signal takes its course, so the process ends as killed by it
// (a shell reports 130, 143, 129). Ctrl-Z puts the terminal back, stops,
// and on resumption sets it up and repaints.
//
// The speaker: where no audio output exists, or the session is remote (over
// SSH a local sound would play at the far machine), a tone that starts after
// at least a second of silence rings the terminal bell instead, so an error
// beep is heard and a tune rings once.
#include "platform/host.h"

#include "platform/file_descriptor.h"
#include "platform/host_events.h"
#include "platform/stop_signals.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/speaker.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

constexpr int bell_after_silence_ms = 1000;

constexpr std::array fatal_signals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                      SIGABRT, SIGSEGV, SIGBUS, SIGFPE,  SIGILL};

struct Host {
  bool prepared = false;
  bool tty_ready = true; // the terminal, or curses, may hold input
  std::deque<InputEvent> pending;
  std::vector<terminal::keys::Token> unfinished; // a sequence whose rest has not come yet
  terminal::keys::MouseTrack mouse;
  std::optional<bool> remote;
  bool sounding = false;
  std::optional<std::uint64_t> silent_since; // none: silent since the start
};

Host h;

int wake[2] = {-1, -1};
volatile std::sig_atomic_t resize_seen = 0, resume_seen = 0;
std::array<struct sigaction, NSIG> previous{};

void notify() {
  const int saved = errno;
  (void)!::write(wake[1], "", 1);
  errno = saved;
}

void on_resize(int) {
  resize_seen = 1;
  platform::raise_host_events();
  notify();
}

void on_fatal(int signal) {
  terminal::speaker::hush();
  terminal::display::leave_screen();
  // The signal goes on as it would have without us once this returns.
  sigaction(signal, &previous[static_cast<std::size_t>(signal)], nullptr);
  raise(signal);
}

void on_stop(int) {
  terminal::speaker::hush();
  terminal::display::leave_screen();
  struct sigaction ours;
  sigaction(SIGTSTP, nullptr, &ours);
  struct sigaction dfl = ours;
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP); // stopped here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  resume_seen = 1;
  platform::raise_host_events();
  notify();
}

void install(int signal, void (*handler)(int), bool unless_ignored) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction& old = previous[static_cast<std::size_t>(signal)];
  sigaction(signal, nullptr, &old);
  if (unless_ignored && old.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

// Signal handlers, the wake-up pipe and the restore at exit, once.
void prepare() {
  if (h.prepared) return;
  h.prepared = true;
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  for (int signal : fatal_signals) install(signal, on_fatal, true);
  install(SIGTSTP, on_stop, true);
  install(SIGWINCH, on_resize, false);
  std::atexit(restore);
}

// Deals with what the signal handlers reported: the screen is painted again,
// at once unless the caller shows one next.
void handle_signals(bool showing_next = false) {
  platform::clear_host_events();
  if (!resume_seen && !resize_seen) return;
  terminal::display::QuietSignals quiet;
  if (resume_seen) {
    resume_seen = 0;
    resize_seen = 0;
    terminal::display::resume();
  }
  if (resize_seen) {
    resize_seen = 0;
    terminal::display::resized();
  }
  if (!showing_next) terminal::display::repaint();
}

// Decodes the next key or sequence the terminal holds into pending events
// (none when dropped), waiting for the rest of a sequence that has begun;
// false when it held nothing.
bool take_terminal_input(bool dropped) {
  using terminal::keys::Token;
  std::vector<Token>& tokens = h.unfinished;
  if (tokens.empty()) {
    const Token first = terminal::display::read_token(0);
    if (first.kind == Token::Kind::none) return false;
    tokens.push_back(first);
  }
  for (bool more_may_come = true;;) {
    std::vector<InputEvent> events;
    const std::size_t used =
        terminal::keys::decode(tokens, more_may_come, terminal::display::key_name,
                               terminal::display::size(), h.mouse, events);
    if (!dropped) h.pending.insert(h.pending.end(), events.begin(), events.end());
    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(used));
    if (used > 0 || tokens.empty()) return true;
    const Token rest = terminal::display::read_token(terminal::keys::rest_timeout_ms(tokens));
    if (rest.kind == Token::Kind::none)
      more_may_come = false;
    else
      tokens.push_back(rest);
  }
}

// Drops what the terminal holds: it was typed at a screen not shown.
// Ctrl-C is a signal, and still leaves.
void drop_terminal_input() {
  while (h.tty_ready) h.tty_ready = take_terminal_input(true);
}

// Waits for the terminal (when with_terminal) or a signal, at most
// timeout_ms (negative: without limit). A terminal that has gone away (its
// hang-up ignored) ends the program as the hang-up would have.
void wait_for_host(int timeout_ms, bool with_terminal) {
  std::array<pollfd, 2> fds{};
  fds[0] = {wake[0], POLLIN, 0};
  fds[1] = {with_terminal ? terminal::display::input_fd() : -1, POLLIN, 0};
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
  if (fds[0].revents & POLLIN) {
    std::array<char, 64> drain;
    while (::read(wake[0], drain.data(), drain.size()) > 0) {
    }
  }
  if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) leave(128 + SIGHUP);
  if (fds[1].revents) h.tty_ready = true;
}

int remaining_ms(std::uint64_t deadline) {
  const std::uint64_t now = now_ms();
  return deadline > now ? static_cast<int>(deadline - now) : 0;
}

bool is_remote() {
  if (!h.remote)
    h.remote = std::getenv("SSH_CONNECTION") || std::getenv("SSH_CLIENT") || std::getenv("SSH_TTY");
  return *h.remote;
}

// Why no key can ever come: no terminal at all, or one of a type that
// cannot be used (often a TERM that the host's terminfo does not hold).
std::string no_terminal_message() {
  if (!terminal::display::type_unusable()) return "This program needs a terminal.\n";
  const char* type = std::getenv("TERM");
  if (!type || !*type) return "This program needs TERM set to the terminal's type.\n";
  return std::string("This program cannot use a terminal of type \"") + type +
         "\"; set TERM to the terminal's type.\n";
}

// The rows of the screen, once the terminal is large enough for one: in a
// smaller terminal the notice shows until the terminal reaches 80 x 24
// (keys typed meanwhile are dropped, Ctrl-C leaves).
int rows_once_a_screen_fits() {
  namespace display = terminal::display;
  if (const int rows = display::fitting_rows(); rows > 0) return rows;
  prepare();
  if (!display::start()) return 25; // the first wait for a key says why
  for (;;) {
    // Before a resize is taken in: what was typed before the one that ends
    // the notice goes too.
    drop_terminal_input();
    handle_signals();
    if (const int rows = display::fitting_rows(); rows > 0) return rows;
    display::show_notice(display::fewest_rows);
    wait_for_host(-1, true);
  }
}

} // namespace

int screen_rows() {
  static const int rows = rows_once_a_screen_fits();
  return rows;
}

void present(const std::uint8_t* cells, int rows, const CursorState& cursor) {
  prepare();
  if (!terminal::display::start()) return;
  // As in a wait: what was typed at a notice goes, also when the resize
  // that ends the notice has come with it.
  if (terminal::display::too_small()) drop_terminal_input();
  handle_signals(true);
  terminal::display::show(cells, rows, cursor);
}

bool wait_input(int timeout_ms, InputEvent& event) {
  prepare();
  // Without a terminal no key can ever come: a look at what is waiting
  // finds nothing, a wait for a key ends the program.
  if (!terminal::display::start()) {
    if (timeout_ms == 0) return false;
    write_standard_error(no_terminal_message());
    leave(1);
  }
  const std::uint64_t deadline = now_ms() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
  bool looked = false;
  for (;;) {
    // While the screen cannot be shown, what is typed is dropped, also when
    // a resize that shows the screen again has come with it.
    if (terminal::display::too_small()) drop_terminal_input();
    handle_signals();
    const bool hidden = terminal::display::too_small();
    while (!hidden && h.tty_ready && h.pending.empty()) h.tty_ready = take_terminal_input(false);
    if (!hidden && !h.pending.empty()) {
      event = h.pending.front();
      h.pending.pop_front();
      return true;
    }
    const int wait = timeout_ms < 0 ? -1 : remaining_ms(deadline);
    // Even a look at what has arrived asks the terminal once: after a sleep
    // (which does not watch it) a released button may be waiting there.
    if (wait == 0 && looked) return false;
    looked = wait == 0;
    wait_for_host(wait, true);
  }
}

// Nothing but input can change what a key poll finds, unless a tone sounds:
// only then has the program a deadline while it polls.
bool wait_input_polling(int poll_ms, InputEvent& event) {
  return wait_input(h.sounding ? poll_ms : -1, event);
}

void enable_mouse() {
  terminal::display::enable_mouse();
}

std::uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A wait that still repaints after a resize or a resumption.
void sleep_ms(int milliseconds) {
  if (milliseconds <= 0) return;
  const std::uint64_t deadline = now_ms() + static_cast<std::uint64_t>(milliseconds);
  for (int wait = milliseconds; wait > 0; wait = remaining_ms(deadline)) {
    if (!h.prepared) {
      poll(nullptr, 0, wait);
      continue;
    }
    wait_for_host(wait, false);
    handle_signals();
  }
}

void tone(int hertz) {
  prepare();
  if (!is_remote() && terminal::speaker::start()) {
    terminal::speaker::play(hertz);
  } else if (!h.sounding &&
             (!h.silent_since || now_ms() - *h.silent_since >= bell_after_silence_ms)) {
    terminal::display::QuietSignals quiet;
    terminal::display::bell();
  }
  h.sounding = true;
}

void silence() {
  if (h.sounding) h.silent_since = now_ms();
  h.sounding = false;
  terminal::speaker::play(0);
}

bool write_standard_output(std::string_view text) {
  return platform::write_all(1, text);
}

bool write_standard_error(std::string_view text) {
  return platform::write_all(2, text);
}

void restore() {
  terminal::speaker::stop();
  h.sounding = false;
  terminal::display::QuietSignals quiet;
  terminal::display::stop();
}

void leave(int code) {
  restore();
  std::exit(code);
}

void leave_by_signal(int signal) {
  restore();
  platform::die_by_signal(signal);
}

} // namespace host
