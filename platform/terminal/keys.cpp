#include "platform/terminal/keys.h"

#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <curses.h>
#include <string>
#include <string_view>

namespace terminal::keys {

namespace {

using host::InputEvent;

enum class Key {
  none,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  centre, // keypad 5
  back_tab,
  enter,
  backspace,
  f1, // f1 + n - 1 is Fn, up to F12
};

// xterm's modifier bits (its modifier parameter minus 1).
constexpr int shift = 1, alt = 2, ctrl = 4;

struct Press {
  Key key = Key::none;
  int mods = 0;
};

Key function_key(int n) {
  return static_cast<Key>(static_cast<int>(Key::f1) + n - 1);
}

// Extended codes of the cursor and editing keys: plain (also with Shift),
// with Ctrl, with Alt (0 where the keyboard has none).
struct Codes {
  Key key;
  std::uint8_t plain, control, alternate;
};
constexpr std::array<Codes, 11> editing_codes = {{
    {Key::home, 0x47, 0x77, 0x97},
    {Key::up, 0x48, 0x8D, 0x98},
    {Key::page_up, 0x49, 0x84, 0x99},
    {Key::left, 0x4B, 0x73, 0x9B},
    {Key::centre, 0x4C, 0x8F, 0x00},
    {Key::right, 0x4D, 0x74, 0x9D},
    {Key::end, 0x4F, 0x75, 0x9F},
    {Key::down, 0x50, 0x91, 0xA0},
    {Key::page_down, 0x51, 0x76, 0xA1},
    {Key::insert, 0x52, 0x92, 0xA2},
    {Key::del, 0x53, 0x93, 0xA3},
}};

// The scan codes of a US keyboard's character keys, row by row, unshifted
// and shifted.
struct ScanRow {
  std::uint8_t first;
  std::string_view plain, shifted;
};
constexpr std::array<ScanRow, 5> scan_rows = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

std::uint8_t scan_of(int c) {
  for (const ScanRow& row : scan_rows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      const std::size_t at = keys.find(static_cast<char>(c));
      if (c > 0 && c < 128 && at != std::string_view::npos)
        return static_cast<std::uint8_t>(row.first + at);
    }
  }
  return 0;
}

InputEvent key_event(std::uint8_t character, std::uint8_t scan) {
  InputEvent event;
  event.character = character;
  event.scan = scan;
  return event;
}

// The BIOS key of a pressed key with its modifiers (Alt before Ctrl before
// Shift, as the BIOS ranks them); scan 0 when there is none.
InputEvent bios_key(Press press) {
  const std::size_t variant = press.mods & alt     ? 3
                              : press.mods & ctrl  ? 2
                              : press.mods & shift ? 1
                                                   : 0;
  // F1 and F11 plain, with Shift, Ctrl and Alt; the others follow them.
  static constexpr std::array<std::uint8_t, 4> f1 = {0x3B, 0x54, 0x5E, 0x68};
  static constexpr std::array<std::uint8_t, 4> f11 = {0x85, 0x87, 0x89, 0x8B};
  const int n = static_cast<int>(press.key) - static_cast<int>(Key::f1) + 1;
  if (n >= 1 && n <= 10) return key_event(0, static_cast<std::uint8_t>(f1[variant] + n - 1));
  if (n == 11 || n == 12) return key_event(0, static_cast<std::uint8_t>(f11[variant] + n - 11));
  switch (press.key) {
  case Key::back_tab: return key_event(0, 0x0F);
  case Key::enter: return key_event(13, 0x1C);
  case Key::backspace: return key_event(8, 0x0E);
  default: break;
  }
  for (const Codes& codes : editing_codes) {
    if (codes.key != press.key) continue;
    return key_event(0, variant == 3   ? codes.alternate
                        : variant == 2 ? codes.control
                                       : codes.plain);
  }
  return key_event(0, 0);
}

// Cursor keys with modifiers have no fixed curses codes; terminfo names them
// by the plain key and xterm's modifier parameter, as in "kHOM5".
Press named_key(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Key>, 10> bases = {{
      {"kUP", Key::up},
      {"kDN", Key::down},
      {"kLFT", Key::left},
      {"kRIT", Key::right},
      {"kHOM", Key::home},
      {"kEND", Key::end},
      {"kPRV", Key::page_up},
      {"kNXT", Key::page_down},
      {"kIC", Key::insert},
      {"kDC", Key::del},
  }};
  for (const auto& [base, key] : bases) {
    if (name.size() == base.size() + 1 && name.substr(0, base.size()) == base) {
      const int parameter = name.back() - '0';
      if (parameter >= 2 && parameter <= 8) return {key, parameter - 1};
    }
  }
  return {};
}

Press curses_key(int code, const Namer& name) {
  switch (code) {
  case KEY_UP: return {Key::up};
  case KEY_DOWN: return {Key::down};
  case KEY_LEFT: return {Key::left};
  case KEY_RIGHT: return {Key::right};
  case KEY_HOME:
  case KEY_A1: return {Key::home};
  case KEY_END:
  case KEY_C1: return {Key::end};
  case KEY_PPAGE:
  case KEY_A3: return {Key::page_up};
  case KEY_NPAGE:
  case KEY_C3: return {Key::page_down};
  case KEY_IC: return {Key::insert};
  case KEY_DC: return {Key::del};
  case KEY_B2: return {Key::centre};
  case KEY_BTAB: return {Key::back_tab};
  case KEY_ENTER: return {Key::enter};
  case KEY_BACKSPACE: return {Key::backspace};
  case KEY_SR: return {Key::up, shift};
  case KEY_SF: return {Key::down, shift};
  case KEY_SLEFT: return {Key::left, shift};
  case KEY_SRIGHT: return {Key::right, shift};
  case KEY_SHOME: return {Key::home, shift};
  case KEY_SEND: return {Key::end, shift};
  case KEY_SPREVIOUS: return {Key::page_up, shift};
  case KEY_SNEXT: return {Key::page_down, shift};
  case KEY_SIC: return {Key::insert, shift};
  case KEY_SDC: return {Key::del, shift};
  default: break;
  }
  // Function keys in xterm's numbering: twelve plain, then twelve each with
  // Shift, Ctrl, Ctrl-Shift, Alt and Alt-Shift.
  if (code > KEY_F0 && code <= KEY_F(63)) {
    static constexpr std::array<int, 6> group_mods = {0,   shift,      ctrl, ctrl | shift,
                                                      alt, alt | shift};
    const int n = code - KEY_F0 - 1;
    return {function_key(n % 12 + 1), group_mods[static_cast<std::size_t>(n / 12)]};
  }
  if (code > KEY_MAX && name) {
    if (const char* text = name(code)) return named_key(text);
  }
  return {};
}

// A character typed with Alt: the key's scan code, or for the digit row
// the codes 78h-83h.
InputEvent alt_character(int c) {
  if (c == 127 || c == 8) return key_event(0, 0x0E);
  if (c == 13) return key_event(0, 0x1C);
  const std::uint8_t scan = scan_of(c);
  if (scan >= 0x02 && scan <= 0x0D) return key_event(0, static_cast<std::uint8_t>(scan + 0x76));
  return key_event(0, c > 32 ? scan : 0);
}

InputEvent character_key(int c) {
  switch (c) {
  case 0: return key_event(0, 0x03); // Ctrl-2
  case 8:
  case 127: return key_event(8, 0x0E);
  case 9: return key_event(9, 0x0F);
  case 10: return key_event(10, 0x1C); // Ctrl-Enter
  case 13: return key_event(13, 0x1C);
  case 27: return key_event(27, 0x01);
  case 28: return key_event(28, 0x2B);
  case 29: return key_event(29, 0x1B);
  case 30: return key_event(30, 0x07);
  case 31: return key_event(31, 0x0C);
  default: break;
  }
  if (c < 27) return key_event(static_cast<std::uint8_t>(c), scan_of('a' + c - 1));
  if (c < 128) return key_event(static_cast<std::uint8_t>(c), scan_of(c));
  const int code = platform::unicode_to_cp437(static_cast<char32_t>(c));
  if (code < 0) return key_event(0, 0);
  return key_event(static_cast<std::uint8_t>(code), 0);
}

void add_key(const InputEvent& key, std::vector<InputEvent>& out) {
  if (key.character != 0 || key.scan != 0) out.push_back(key);
}

// The tokens being decoded, read from the front. A read past the end gives
// no token and is noted: when more input may come, what was being decoded
// is not finished yet.
class Tokens {
public:
  explicit Tokens(std::span<const Token> all) : all_(all) {}
  Token next() {
    if (at_ < all_.size()) return all_[at_++];
    ran_out_ = true;
    return {};
  }
  void put_back() { --at_; }
  std::size_t used() const { return at_; }
  bool ran_out() const { return ran_out_; }

private:
  std::span<const Token> all_;
  std::size_t at_ = 0;
  bool ran_out_ = false;
};

// A mouse report: button code as xterm numbers it (0 left, 1 middle,
// 2 right, 3 release; +32 motion, +64 wheel), 1-based cell, held inside the
// terminal (a report from beyond it is none a terminal of this size sends).
// A press or release places the pointer on its cell; the wheel turns a notch
// up (64) or down (65) where the pointer is; motion alone moves nothing, but
// motion with no button held ends a release the terminal lost.
void mouse_report(int code, int column, int row, bool released, TerminalSize size,
                  MouseTrack& mouse, std::vector<InputEvent>& out) {
  InputEvent event;
  event.kind = InputEvent::Kind::mouse;
  event.column = std::clamp(column, 1, std::max(size.columns, 1)) - 1;
  event.row = std::clamp(row, 1, std::max(size.rows, 1)) - 1;
  const int button = code & 3;
  if (code & 64) {
    if (button > 1) return; // a sideways wheel
    event.column = event.row = -1;
    event.buttons = mouse.buttons;
    event.wheel = button == 0 ? -1 : 1;
    out.push_back(event);
    return;
  }
  static constexpr std::array<std::uint8_t, 4> bits = {1, 4, 2, 0};
  const std::uint8_t bit = bits[static_cast<std::size_t>(button)];
  std::uint8_t held = mouse.buttons;
  if (button == 3)
    held = 0; // an X10 release, or motion with no button held
  else if (code & 32)
    return;
  else if (released)
    held &= static_cast<std::uint8_t>(~bit);
  else
    held |= bit;
  if (held == mouse.buttons) return;
  event.buttons = held;
  mouse.buttons = held;
  out.push_back(event);
}

std::vector<int> parameters(std::string_view text) {
  std::vector<int> values(1, 0);
  for (char c : text) {
    if (c == ';')
      values.push_back(0);
    else if (c >= '0' && c <= '9' && values.back() < 10000)
      values.back() = values.back() * 10 + (c - '0');
  }
  return values;
}

int modifiers(const std::vector<int>& values) {
  return values.size() > 1 && values[1] > 1 ? values[1] - 1 : 0;
}

// Final letters of CSI and SS3 sequences for cursor and function keys.
Press lettered_key(char final) {
  switch (final) {
  case 'A': return {Key::up};
  case 'B': return {Key::down};
  case 'C': return {Key::right};
  case 'D': return {Key::left};
  case 'E': return {Key::centre};
  case 'H': return {Key::home};
  case 'F': return {Key::end};
  case 'M': return {Key::enter};
  case 'P': return {function_key(1)};
  case 'Q': return {function_key(2)};
  case 'R': return {function_key(3)};
  case 'S': return {function_key(4)};
  case 'Z': return {Key::back_tab};
  default: return {};
  }
}

// The keys of "CSI n ~" sequences, as VT220 and xterm number them.
Press numbered_key(int n) {
  switch (n) {
  case 1:
  case 7: return {Key::home};
  case 2: return {Key::insert};
  case 3: return {Key::del};
  case 4:
  case 8: return {Key::end};
  case 5: return {Key::page_up};
  case 6: return {Key::page_down};
  default: break;
  }
  static constexpr std::array<int, 12> function_numbers = {11, 12, 13, 14, 15, 17,
                                                           18, 19, 20, 21, 23, 24};
  for (std::size_t i = 0; i < function_numbers.size(); ++i)
    if (function_numbers[i] == n) return {function_key(static_cast<int>(i) + 1)};
  return {};
}

// The next character of a sequence; -1 when the input ends or another kind
// of token comes.
int read_character(Tokens& tokens) {
  const Token t = tokens.next();
  return t.kind == Token::Kind::character ? t.value : -1;
}

// The rest of a sequence that began with Esc [. An X10 mouse report
// (Esc [ M and three bytes) has no parameters; everything else is
// parameter bytes followed by one final byte.
void control_sequence(Tokens& tokens, TerminalSize size, MouseTrack& mouse,
                      std::vector<InputEvent>& out) {
  std::string text;
  for (;;) {
    const int c = read_character(tokens);
    if (c < 0) {
      if (text.empty()) add_key(alt_character('['), out);
      return;
    }
    if (c == 'M' && text.empty()) {
      const int code = read_character(tokens), column = read_character(tokens),
                row = read_character(tokens);
      if (code >= 32 && column > 32 && row > 32)
        mouse_report(code - 32, column - 32, row - 32, false, size, mouse, out);
      return;
    }
    if (c >= 0x40 && c <= 0x7E) {
      const std::vector<int> values = parameters(text);
      if (!text.empty() && text[0] == '<') {
        if ((c == 'M' || c == 'm') && values.size() == 3 && values[1] > 0 && values[2] > 0)
          mouse_report(values[0], values[1], values[2], c == 'm', size, mouse, out);
        return;
      }
      Press press = c == '~' ? numbered_key(values[0]) : lettered_key(static_cast<char>(c));
      press.mods |= modifiers(values);
      if (press.key != Key::none) add_key(bios_key(press), out);
      return;
    }
    if (c < 0x20 || c > 0x3F || text.size() >= 32) return; // not a sequence after all
    text += static_cast<char>(c);
  }
}

// The rest of a sequence that began with Esc O: an optional modifier and a
// final letter.
void single_shift(Tokens& tokens, std::vector<InputEvent>& out) {
  int mods = 0;
  for (;;) {
    const int c = read_character(tokens);
    if (c < 0) {
      if (mods == 0) add_key(alt_character('O'), out);
      return;
    }
    if (c >= '2' && c <= '8' && mods == 0) {
      mods = c - '1';
      continue;
    }
    Press press = lettered_key(static_cast<char>(c));
    press.mods |= mods;
    if (press.key != Key::none) add_key(bios_key(press), out);
    return;
  }
}

// Decodes one key or sequence.
void decode_unit(Tokens& tokens, const Namer& name, TerminalSize size, MouseTrack& mouse,
                 std::vector<InputEvent>& out) {
  const Token first = tokens.next();
  if (first.kind == Token::Kind::function) {
    add_key(bios_key(curses_key(first.value, name)), out);
    return;
  }
  if (first.kind != Token::Kind::character) return;
  if (first.value != 27) {
    add_key(character_key(first.value), out);
    return;
  }
  // Esc: alone, the start of a sequence, or Alt held with the next key.
  // Curses has already waited the escape delay, so whatever follows at once
  // belongs to it.
  const Token second = tokens.next();
  if (second.kind == Token::Kind::none) {
    add_key(character_key(27), out);
    return;
  }
  if (second.kind == Token::Kind::function) {
    Press press = curses_key(second.value, name);
    press.mods |= alt;
    add_key(bios_key(press), out);
    return;
  }
  switch (second.value) {
  case 27: // Esc twice: the first is a key of its own
    add_key(character_key(27), out);
    tokens.put_back();
    return;
  case '[': control_sequence(tokens, size, mouse, out); return;
  case 'O': single_shift(tokens, out); return;
  default: add_key(alt_character(second.value), out); return;
  }
}

} // namespace

std::size_t decode(std::span<const Token> input, bool more_may_come, const Namer& name,
                   TerminalSize size, MouseTrack& mouse, std::vector<InputEvent>& out) {
  Tokens tokens(input);
  std::size_t used = 0;
  while (used < input.size()) {
    const std::size_t made = out.size();
    MouseTrack track = mouse;
    decode_unit(tokens, name, size, track, out);
    if (tokens.ran_out() && more_may_come) { // its rest may still come
      out.resize(made);
      break;
    }
    mouse = track;
    used = tokens.used();
  }
  return used;
}

int rest_timeout_ms(std::span<const Token> unfinished) {
  return unfinished.size() <= 1 ? 0 : sequence_timeout_ms;
}

} // namespace terminal::keys
