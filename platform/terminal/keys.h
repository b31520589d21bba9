// What a terminal sends, turned into what a PC keyboard and mouse give: BIOS
// keys (character and scan code, 0 and the extended code for extended keys)
// and mouse reports as the cell of each button press or release, with the
// buttons held, and the wheel's notches.
//
// The input comes as curses tokens: characters (already decoded from the
// locale's encoding) and the key codes curses found in the terminfo entry.
// Sequences the entry does not describe (xterm's SGR mouse reports, modified
// keys of other terminals, Alt as an Esc prefix) arrive as characters and
// are parsed here. The decoder needs no terminal: the backend reads the
// tokens and hands them over.
#pragma once

#include "platform/host.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace terminal::keys {

struct Token {
  enum class Kind { none, character, function };
  Kind kind = Kind::none; // none: nothing arrived in time
  int value = 0;          // the character (Unicode) or the curses key code
};

// The terminfo name of a curses key code above KEY_MAX (for example
// "kHOM5"), or nullptr.
using Namer = std::function<const char*(int code)>;

// How long the rest of an escape sequence may take to arrive once it has
// begun.
constexpr int sequence_timeout_ms = 30;

// The terminal's size in cells: mouse reports are held inside it.
struct TerminalSize {
  int columns = 80, rows = 25;
};

// What the decoder remembers between reports: the buttons held.
struct MouseTrack {
  std::uint8_t buttons = 0; // bit 0 left, bit 1 right, bit 2 middle
};

// Decodes tokens from the start of input, appends the keys and mouse events
// they make to out, and returns how many tokens it used. Input that stands
// for no PC key is dropped. When more_may_come, a sequence that the end of
// input cuts short is left unused, to be decoded again once its rest has
// come (or, when none came in time, with more_may_come false, which decodes
// it as far as it goes: a lone Esc is the Esc key). A pure function: the
// same tokens give the same keys however they are split.
std::size_t decode(std::span<const Token> input, bool more_may_come, const Namer& name,
                   TerminalSize size, MouseTrack& mouse, std::vector<host::InputEvent>& out);

// How long to wait for the rest of an unfinished sequence: nothing after a
// lone Esc (curses has waited its escape delay already), sequence_timeout_ms
// inside a sequence.
int rest_timeout_ms(std::span<const Token> unfinished);

} // namespace terminal::keys
