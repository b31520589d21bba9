// The host seam of the scripted backend: the script is the user, time is a
// virtual clock, the screen and the speaker are recorded.
//
// Input steps are handed out one at a time, each when the program asks for
// input (a look step runs its check then and goes on); a wait step holds the following steps back
// until that much virtual time has passed since the step before it. A request for input that is
// already there (timeout 0, made when the program has been busy in a delay)
// takes only a step that lets mouse buttons go without moving the pointer:
// the user ends a click while the program pauses, but does not type ahead.
#include "platform/host.h"
#include "platform/scripted/backend.h"

#include <algorithm>

namespace scripted::backend {

namespace {

// Polling this long with the script done counts as a program that waits for
// input the script does not hold.
constexpr std::uint64_t idle_limit_ms = 10000;

bool releases_buttons(const State& s, const Step& step) {
  return step.kind == Step::Kind::mouse && step.column == 0 && step.row == 0 && step.wheel == 0 &&
         step.buttons != s.buttons && (step.buttons & ~s.buttons) == 0;
}

void deliver(State& s, const Step& step, host::InputEvent& event) {
  s.result.snapshots.push_back(s.shown);
  ++s.next;
  s.last_step = s.now;
  s.idle_ms = 0;
  event = {};
  if (step.kind == Step::Kind::key) {
    event.kind = host::InputEvent::Kind::key;
    event.character = step.character;
    event.scan = step.scan;
  } else {
    event.kind = host::InputEvent::Kind::mouse;
    event.column = step.column - 1;
    event.row = step.row - 1;
    event.wheel = step.wheel;
    if (step.wheel == 0) s.buttons = step.buttons;
    event.buttons = s.buttons;
  }
}

} // namespace

State& state() {
  static State s;
  return s;
}

void end_tone() {
  State& s = state();
  if (s.open_tone < 0) return;
  Tone& tone = s.result.tones[static_cast<std::size_t>(s.open_tone)];
  tone.length_ms = s.now - tone.start_ms;
  s.open_tone = -1;
}

} // namespace scripted::backend

namespace host {

using scripted::Step;
using namespace scripted::backend;

// Tests choose the rows in the machine's configuration.
int screen_rows() {
  return 25;
}

void enable_mouse() {}

void present(const std::uint8_t* cells, int rows, const CursorState& cursor) {
  scripted::Screen& shown = state().shown;
  shown.rows = rows;
  shown.cells.assign(cells, cells + static_cast<std::size_t>(rows) * 160);
  shown.cursor_row = cursor.row;
  shown.cursor_column = cursor.column;
  shown.cursor_visible = cursor.visible;
  shown.cursor_start = cursor.start_line;
  shown.cursor_end = cursor.end_line;
}

bool wait_input(int timeout_ms, InputEvent& event) {
  State& s = state();
  std::uint64_t left = timeout_ms < 0 ? 0 : static_cast<std::uint64_t>(timeout_ms);
  for (;;) {
    if (s.next == s.steps.size()) {
      if (timeout_ms < 0) throw ScriptRanOut{};
      s.now += left;
      s.idle_ms += left;
      if (s.idle_ms > idle_limit_ms) throw ScriptRanOut{};
      return false;
    }
    const Step& step = s.steps[s.next];
    if (step.kind == Step::Kind::wait) {
      const std::uint64_t due =
          s.last_step + static_cast<std::uint64_t>(std::max(0, step.milliseconds));
      if (s.now < due) {
        const std::uint64_t until = due - s.now;
        if (timeout_ms >= 0 && until > left) {
          s.now += left;
          return false;
        }
        s.now = due;
        if (timeout_ms >= 0) left -= until;
      }
      s.last_step = due;
      ++s.next;
      continue;
    }
    if (step.kind == Step::Kind::look) {
      ++s.next;
      step.look();
      continue;
    }
    if (timeout_ms == 0 && !releases_buttons(s, step)) return false;
    deliver(s, step, event);
    return true;
  }
}

// A poll's wait on the virtual clock: poll_ms of it pass when no input comes.
bool wait_input_polling(int poll_ms, InputEvent& event) {
  return wait_input(poll_ms, event);
}

std::uint64_t now_ms() {
  return state().now;
}

void sleep_ms(int milliseconds) {
  if (milliseconds > 0) state().now += static_cast<std::uint64_t>(milliseconds);
}

void tone(int hertz) {
  State& s = state();
  end_tone();
  s.result.tones.push_back({s.now, hertz, 0});
  s.open_tone = static_cast<int>(s.result.tones.size()) - 1;
}

void silence() {
  end_tone();
}

bool write_standard_output(std::string_view text) {
  state().result.standard_output += text;
  return true;
}

bool write_standard_error(std::string_view text) {
  state().result.standard_error += text;
  return true;
}

void restore() {
  end_tone();
}

void leave(int code) {
  throw ProgramEnd{code};
}

// The harness reports the status a shell would see.
void leave_by_signal(int signal) {
  throw ProgramEnd{128 + signal};
}

} // namespace host
