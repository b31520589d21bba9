#include "screen/keys.h"

#include "platform/pc.h"

namespace screen {

namespace {

constexpr std::uint8_t mouse_interrupt = 0x33;
constexpr std::uint16_t mouse_vector_offset = 0x00CC; // INT 33h vector, offset word
constexpr std::int16_t centre_column = 40;
constexpr std::int16_t centre_row = 13;
constexpr int click_wait_ms = 200;

bool available = false;
std::int16_t threshold = 0;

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

// A click: the 200 ms wait, then the presses counted meanwhile are cleared.
void settle_button(std::int16_t button) {
  platform::delay(click_wait_ms);
  while (mouse_pressed(button)) {
  }
}

// One round of the mouse poll: true when a button was clicked or the pointer
// left the dead zone; a direction replaces a click of the same round.
bool poll_mouse(KeyCode& code) {
  MouseAction action = action_none;
  std::int16_t column = 0, row = 0;
  mouse_state(action, column, row);
  bool found = false;
  if (action == action_left) {
    code = key_left_click;
    found = true;
    settle_button(0);
  } else if (action == action_right) {
    code = key_right_click;
    found = true;
    settle_button(1);
  }
  // The dead zone is measured from the centre cell (40, 13) as it stands while
  // the pointer is read 0-based, so from the re-centred pointer (39, 12) up
  // needs one row and down three.
  if (row - centre_row > 1)
    code = key_mouse_down;
  else if (centre_row - row > 1)
    code = key_mouse_up;
  else if (column - centre_column > threshold)
    code = key_mouse_right;
  else if (centre_column - column > threshold)
    code = key_mouse_left;
  else
    return found;
  return true;
}

} // namespace

bool mouse_available() {
  return available;
}
std::int16_t mouse_h_threshold() {
  return threshold;
}
void set_mouse_h_threshold(std::int16_t columns) {
  threshold = columns;
}

void mouse_init() {
  available = mouse_present();
  threshold = available ? 1 : 0;
}

bool mouse_present() {
  if (platform::peek_word(0, mouse_vector_offset) == 0) return false;
  return mouse_reset();
}

bool mouse_reset() {
  return call_mouse(0x0000).ax.x != 0;
}

void mouse_state(MouseAction& action, std::int16_t& column, std::int16_t& row) {
  const platform::Registers regs = call_mouse(0x0003);
  column = static_cast<std::int16_t>(regs.cx.x / 8);
  row = static_cast<std::int16_t>(regs.dx.x / 8);
  action = regs.bx.x & 0x03;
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
  if (available) mouse_move_to(centre_column, centre_row);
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
