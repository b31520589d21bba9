#include "screen/keys.h"

#include "platform/pc.h"

#include <array>

namespace screen {

namespace {

constexpr std::uint8_t mouse_interrupt = 0x33;
constexpr std::uint16_t mouse_vector_offset = 0x00CC; // INT 33h vector, offset word

// A press the driver counted that get_key has not returned yet, with the cell
// of the button's last press.
struct Presses {
  std::uint16_t owed = 0;
  std::int16_t column = 0, row = 0;
};

bool available = false;
std::array<Presses, 2> presses{}; // left, right
int wheel_owed = 0;               // notches read but not yet returned, negative up
std::int16_t click_column = 0, click_row = 0;

platform::Registers call_mouse(std::uint16_t function, std::uint16_t bx = 0, std::uint16_t cx = 0,
                               std::uint16_t dx = 0) {
  platform::Registers regs;
  regs.ax.x = function;
  regs.bx.x = bx;
  regs.cx.x = cx;
  regs.dx.x = dx;
  platform::intr(mouse_interrupt, regs);
  return regs;
}

// The key code of extended key k, or false when the key is not one get_key
// knows.
bool map_extended(std::uint8_t k, KeyCode& code) {
  const auto in = [k](int first, int last) { return k >= first && k <= last; };
  if (k == 0x0F || in(0x10, 0x19) || in(0x1E, 0x26) || in(0x2C, 0x32) || in(0x3B, 0x44) ||
      in(0x47, 0x49) || k == 0x4B || k == 0x4D || in(0x4F, 0x7F)) {
    code = static_cast<KeyCode>(128 + k);
    return true;
  }
  if (in(0x80, 0x8C)) {
    code = static_cast<KeyCode>(k + 6);
    return true;
  }
  return false;
}

// True when the button (0 left, 1 right) has a press get_key has not
// returned; takes it and makes its cell the click's. Every press counts, so
// the second press of a double click is a click of its own.
bool take_press(std::int16_t button) {
  Presses& p = presses[static_cast<std::size_t>(button)];
  if (p.owed == 0) {
    const platform::Registers regs = call_mouse(0x0005, static_cast<std::uint16_t>(button));
    p.owed = static_cast<std::int16_t>(regs.bx.x) > 0 ? regs.bx.x : 0;
    p.column = static_cast<std::int16_t>(regs.cx.x / 8);
    p.row = static_cast<std::int16_t>(regs.dx.x / 8);
  }
  if (p.owed == 0) return false;
  --p.owed;
  click_column = p.column;
  click_row = p.row;
  return true;
}

// One round of the mouse poll: true when it found a click or a notch of the
// wheel. The pointer's motion gives nothing.
bool poll_mouse(KeyCode& code) {
  if (take_press(0)) {
    code = key_left_click;
    return true;
  }
  if (take_press(1)) {
    code = key_right_click;
    return true;
  }
  if (wheel_owed == 0) {
    MouseAction action = action_none;
    std::int16_t column = 0, row = 0;
    mouse_state(action, column, row, wheel_owed);
  }
  if (wheel_owed == 0) return false;
  code = wheel_owed < 0 ? key_wheel_up : key_wheel_down;
  wheel_owed += wheel_owed < 0 ? 1 : -1;
  return true;
}

} // namespace

bool mouse_available() {
  return available;
}
void mouse_click(std::int16_t& column, std::int16_t& row) {
  column = click_column;
  row = click_row;
}

void mouse_init() {
  available = mouse_present();
  presses = {};
  wheel_owed = 0;
  click_column = click_row = 0;
}

bool mouse_present() {
  if (platform::peek_word(0, mouse_vector_offset) == 0) return false;
  return mouse_reset();
}

bool mouse_reset() {
  return call_mouse(0x0000).ax.x != 0;
}

void mouse_state(MouseAction& action, std::int16_t& column, std::int16_t& row, int& wheel) {
  const platform::Registers regs = call_mouse(0x0003);
  column = static_cast<std::int16_t>(regs.cx.x / 8);
  row = static_cast<std::int16_t>(regs.dx.x / 8);
  action = regs.bx.x & 0x03;
  wheel = static_cast<std::int8_t>(regs.bx.high());
}

void mouse_state(MouseAction& action, std::int16_t& column, std::int16_t& row) {
  int wheel = 0;
  mouse_state(action, column, row, wheel);
}

void mouse_move_to(std::int16_t column, std::int16_t row) {
  call_mouse(0x0004, 0, static_cast<std::uint16_t>(column * 8 - 1),
             static_cast<std::uint16_t>(row * 8 - 1));
}

bool mouse_pressed(std::int16_t button) {
  return static_cast<std::int16_t>(call_mouse(0x0005, static_cast<std::uint16_t>(button)).bx.x) > 0;
}

KeyCode get_key() {
  bool have_key = false;
  KeyCode code = 0;
  do {
    if (available) have_key = poll_mouse(code);
  } while (!have_key && !platform::key_pressed());
  while (!have_key) {
    const std::uint8_t c = platform::read_key();
    if (c != 0) {
      code = c;
      have_key = true;
    } else {
      have_key = map_extended(platform::read_key(), code);
    }
  }
  return code;
}

} // namespace screen
