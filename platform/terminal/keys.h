// What a terminal sends, turned into what a PC keyboard and mouse give: BIOS
// keys (character and scan code, 0 and the extended code for extended keys)
// and relative mouse movements with the buttons held.
//
// The input comes as curses tokens: characters (already decoded from the
// locale's encoding) and the key codes curses found in the terminfo entry.
// Sequences the entry does not describe (xterm's SGR mouse reports, modified
// keys of other terminals, Alt as an Esc prefix) arrive as characters and
// are parsed here.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace terminal::keys {

struct Token {
  enum class Kind { none, character, function };
  Kind kind = Kind::none; // none: nothing arrived in time
  int value = 0;          // the character (Unicode) or the curses key code
};

// Reads the next token, waiting at most timeout_ms.
using Reader = std::function<Token(int timeout_ms)>;
// The terminfo name of a curses key code above KEY_MAX (for example
// "kHOM5"), or nullptr.
using Namer = std::function<const char*(int code)>;

// How long the rest of an escape sequence may take to arrive once it has
// begun.
constexpr int sequence_timeout_ms = 30;

// What the decoder remembers between reports: the pointer's last cell (the
// virtual mouse moves by the difference) and the buttons held.
struct MouseTrack {
  bool placed = false;
  int column = 0, row = 0;
  std::uint8_t buttons = 0; // bit 0 left, bit 1 right, bit 2 middle
};

// Decodes the input that begins with first (reading the rest of a sequence
// through next) and appends the keys and mouse events it makes to out.
// Input that stands for no PC key is dropped.
void decode(Token first, const Reader& next, const Namer& name, MouseTrack& mouse,
            std::vector<host::InputEvent>& out);

} // namespace terminal::keys
