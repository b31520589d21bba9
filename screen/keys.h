// Keyboard and mouse merged into one stream of one-byte key codes.
//
// get_key returns the character typed (1-127), an extended key shifted into
// 128-255, or a mouse pseudo-key. The mouse is the one of a terminal file
// manager: its pointer is wherever the user put it, so each press of a
// button is a click (133 left, 132 right) at a cell, which mouse_click gives
// afterwards, and each notch of the wheel gives 128 (up) or 129 (down).
// Moving the pointer gives nothing, so 130 and 131 come only from the
// keyboard (as characters typed with Alt on the keypad). The mouse is reached
// through the mouse driver's INT 33h; the wheel is the driver's count of
// notches in BH of its position call (function 3), as wheel drivers give it.
#pragma once

#include <cstdint>

namespace screen {

using KeyCode = std::uint8_t;

// Every code get_key can return besides the characters 1-127. Some codes
// stand for two keys (143-146, see key_shift_tab), and a character of 128-255
// typed directly reads like the key with that code.
enum : KeyCode {
  key_backspace = 8,
  key_tab = 9,
  key_enter = 13,
  key_esc = 27,

  key_mouse_up = 128, // the wheel turned a notch up
  key_mouse_down = 129,
  key_wheel_up = key_mouse_up,
  key_wheel_down = key_mouse_down,
  key_mouse_left = 130,
  key_mouse_right = 131,
  key_right_click = 132,
  key_left_click = 133,

  key_alt_9 = 134,
  key_alt_0 = 135,
  key_alt_minus = 136,
  key_alt_equals = 137,
  key_ctrl_pgup = 138,
  key_f11 = 139,
  key_f12 = 140,
  key_shift_f11 = 141,
  key_shift_f12 = 142,
  key_ctrl_f11 = 143,
  key_ctrl_f12 = 144,
  key_alt_f11 = 145,
  key_alt_f12 = 146,

  key_shift_tab = 143,
  key_alt_q = 144,
  key_alt_w = 145,
  key_alt_e = 146,
  key_alt_r = 147,
  key_alt_t = 148,
  key_alt_y = 149,
  key_alt_u = 150,
  key_alt_i = 151,
  key_alt_o = 152,
  key_alt_p = 153,
  key_alt_a = 158,
  key_alt_s = 159,
  key_alt_d = 160,
  key_alt_f = 161,
  key_alt_g = 162,
  key_alt_h = 163,
  key_alt_j = 164,
  key_alt_k = 165,
  key_alt_l = 166,
  key_alt_z = 172,
  key_alt_x = 173,
  key_alt_c = 174,
  key_alt_v = 175,
  key_alt_b = 176,
  key_alt_n = 177,
  key_alt_m = 178,

  key_f1 = 187, // F2-F10 follow: key_f1 + n - 1
  key_f10 = 196,
  key_home = 199,
  key_up = 200,
  key_pgup = 201,
  key_left = 203,
  key_right = 205,
  key_end = 207,
  key_down = 208,
  key_pgdn = 209,
  key_ins = 210,
  key_del = 211,
  key_shift_f1 = 212, // to key_shift_f1 + 9
  key_ctrl_f1 = 222,  // to key_ctrl_f1 + 9
  key_alt_f1 = 232,   // to key_alt_f1 + 9
  key_ctrl_prtsc = 242,
  key_ctrl_left = 243,
  key_ctrl_right = 244,
  key_ctrl_end = 245,
  key_ctrl_pgdn = 246,
  key_ctrl_home = 247,
  key_alt_1 = 248, // Alt-2 to Alt-8 follow: key_alt_1 + n - 1
  key_alt_8 = 255,
};

// The button state mouse_state reports.
using MouseAction = std::uint8_t;
enum : MouseAction {
  action_none = 0,
  action_left = 1,
  action_right = 2,
  action_both = 3,
};

// A mouse driver answered at start-up.
bool mouse_available();
// The cell (0-based column and row) of the press behind the last click
// get_key returned.
void mouse_click(std::int16_t& column, std::int16_t& row);

// Module start-up: looks for the mouse driver. Runs after screen_init.
void mouse_init();
// False when the INT 33h vector is 0, otherwise mouse_reset's answer.
bool mouse_present();
// Resets the driver; true when it answered.
bool mouse_reset();
// Buttons and the pointer's cell (0-based column and row), and the wheel's
// notches since the last call (negative up), which the call takes.
void mouse_state(MouseAction& action, std::int16_t& column, std::int16_t& row, int& wheel);
void mouse_state(MouseAction& action, std::int16_t& column, std::int16_t& row);
// Puts the pointer on the last pixel of the cell (1-based column and row).
void mouse_move_to(std::int16_t column, std::int16_t row);
// True when the button (0 left, 1 right) was pressed since the last query.
bool mouse_pressed(std::int16_t button);

// Waits for the next key or mouse action.
KeyCode get_key();

} // namespace screen
