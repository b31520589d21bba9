// Fuzz target of the terminal input decoder (platform/terminal/keys.cpp),
// run as the pure function it is: no terminal.
//
// The input: two bytes give the terminal's size (columns 1 + byte 0, rows
// 1 + byte 1), the rest the tokens curses would hand over:
//   00h-7Fh       the character of that code
//   80h-BFh, b    a curses key code: KEY_MIN + ((first & 3Fh) << 8 | b),
//                 taken modulo the codes up to 255 above KEY_MAX (those above
//                 KEY_MAX are named like terminfo's "kHOM5", some wrongly)
//   C0h-FFh, b, c the character U+((first & 1Fh) << 16 | b << 8 | c), taken
//                 modulo 110000h
// Checks, beside the sanitizers:
// - the decoder uses every token, and never reads past them (the tokens sit
//   in an array of their exact size);
// - every key is a (character, scan code) pair a PC keyboard can give;
// - every mouse report is at a cell inside the terminal's size, or is a
//   wheel notch, which is at none;
// - the tokens give the same keys and mouse events whether they come in one
//   piece, cut in two at any point, or one at a time.
// A violated check aborts with a message.
#include "platform/host.h"
#include "platform/terminal/keys.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

using host::InputEvent;
using terminal::keys::MouseTrack;
using terminal::keys::TerminalSize;
using terminal::keys::Token;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "keys fuzz: %s\n", what.c_str());
  std::abort();
}

void check(bool holds, const std::string& what) {
  if (!holds) fail(what);
}

// Names of curses key codes above KEY_MAX: every cursor key with every
// suffix, the good modifier parameters 2-8 and some that are not.
const std::vector<std::string>& key_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const char* base :
         {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kIC", "kDC", "kXYZ"})
      for (const char* suffix : {"", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "x"})
        all.push_back(std::string(base) + suffix);
    return all;
  }();
  return names;
}

const char* name_of(int code) {
  const int index = code - KEY_MAX - 1;
  if (index < 0 || index >= static_cast<int>(key_names().size())) return nullptr;
  return key_names()[static_cast<std::size_t>(index)].c_str();
}

// What a PC keyboard gives through the BIOS (INT 16h function 0), as
// character << 8 | scan code.
const std::set<int>& pc_keys() {
  static const std::set<int> keys = [] {
    std::set<int> all;
    auto add = [&all](int character, int scan) { all.insert(character << 8 | scan); };
    // The character keys of a US keyboard, unshifted and shifted, with Ctrl
    // (the letters and the few others that have a control code) and with
    // Alt (the extended code: the key's scan code, for the digit row 78h-83h).
    struct KeyCap {
      int scan;
      char plain, shifted;
      int control;
    };
    const KeyCap caps[] = {
        {0x02, '1', '!', -1}, {0x03, '2', '@', 0},   {0x04, '3', '#', -1}, {0x05, '4', '$', -1},
        {0x06, '5', '%', -1}, {0x07, '6', '^', 30},  {0x08, '7', '&', -1}, {0x09, '8', '*', -1},
        {0x0A, '9', '(', -1}, {0x0B, '0', ')', -1},  {0x0C, '-', '_', 31}, {0x0D, '=', '+', -1},
        {0x1A, '[', '{', 27}, {0x1B, ']', '}', 29},  {0x27, ';', ':', -1}, {0x28, '\'', '"', -1},
        {0x29, '`', '~', -1}, {0x2B, '\\', '|', 28}, {0x33, ',', '<', -1}, {0x34, '.', '>', -1},
        {0x35, '/', '?', -1}, {0x39, ' ', ' ', -1},
    };
    for (const KeyCap& cap : caps) {
      add(cap.plain, cap.scan);
      add(cap.shifted, cap.scan);
      if (cap.control == 0)
        add(0, 0x03); // Ctrl-2 gives 0 and an extended-looking 03h
      else if (cap.control > 0 && cap.control != 27)
        add(cap.control, cap.scan);
      if (cap.scan <= 0x0D)
        add(0, cap.scan + 0x76);
      else if (cap.scan != 0x39)
        add(0, cap.scan);
    }
    const char* letter_rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int first_scans[] = {0x10, 0x1E, 0x2C};
    for (int row = 0; row < 3; ++row) {
      for (int i = 0; letter_rows[row][i]; ++i) {
        const char c = letter_rows[row][i];
        const int scan = first_scans[row] + i;
        add(c, scan);
        add(c - 'a' + 'A', scan);
        add(c - 'a' + 1, scan); // Ctrl
        add(0, scan);           // Alt
      }
    }
    add(27, 0x01);                              // Esc
    add(8, 0x0E), add(0, 0x0E);                 // Backspace, Alt-Backspace
    add(9, 0x0F), add(0, 0x0F);                 // Tab, Shift-Tab
    add(13, 0x1C), add(10, 0x1C), add(0, 0x1C); // Enter, Ctrl-Enter, Alt-Enter
    // F1-F10 plain, with Shift, Ctrl and Alt; F11 and F12 likewise.
    for (int scan = 0x3B; scan <= 0x44; ++scan) add(0, scan);
    for (int scan = 0x54; scan <= 0x71; ++scan) add(0, scan);
    for (int scan = 0x85; scan <= 0x8C; ++scan) add(0, scan);
    // The cursor and editing keys (and keypad 5) plain, with Ctrl, with Alt.
    for (int scan : {0x47, 0x48, 0x49, 0x4B, 0x4C, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53,
                     0x73, 0x74, 0x75, 0x76, 0x77, 0x84, 0x8D, 0x8F, 0x91, 0x92, 0x93,
                     0x97, 0x98, 0x99, 0x9B, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3})
      add(0, scan);
    // Any character typed as its code on the keypad with Alt held.
    for (int character = 1; character < 256; ++character) add(character, 0);
    return all;
  }();
  return keys;
}

std::vector<Token> tokens_of(const std::uint8_t* data, std::size_t size) {
  constexpr int function_codes = KEY_MAX - KEY_MIN + 1 + 255;
  std::vector<Token> tokens;
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t first = data[at++];
    if (first < 0x80) {
      tokens.push_back({Token::Kind::character, first});
    } else if (first < 0xC0) {
      const int b = at < size ? data[at++] : 0;
      tokens.push_back(
          {Token::Kind::function, KEY_MIN + ((first & 0x3F) << 8 | b) % function_codes});
    } else {
      const int b = at < size ? data[at++] : 0;
      const int c = at < size ? data[at++] : 0;
      tokens.push_back({Token::Kind::character, ((first & 0x1F) << 16 | b << 8 | c) % 0x110000});
    }
  }
  return tokens;
}

struct Decoded {
  std::vector<InputEvent> events;
  MouseTrack mouse;
};

bool same(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.character == b.character && a.scan == b.scan &&
         a.column == b.column && a.row == b.row && a.buttons == b.buttons && a.wheel == b.wheel;
}

bool same(const Decoded& a, const Decoded& b) {
  return a.events.size() == b.events.size() &&
         std::equal(a.events.begin(), a.events.end(), b.events.begin(),
                    [](const InputEvent& x, const InputEvent& y) { return same(x, y); }) &&
         a.mouse.buttons == b.mouse.buttons;
}

// Feeds the tokens in pieces that end at the given points, as reads would
// bring them: each piece with what the one before left unused.
Decoded fed_in_pieces(std::span<const Token> all, const std::vector<std::size_t>& ends,
                      TerminalSize size) {
  Decoded out;
  std::size_t start = 0;
  for (const std::size_t end : ends) {
    const bool last = end == all.size();
    const std::size_t used = terminal::keys::decode(all.subspan(start, end - start), !last, name_of,
                                                    size, out.mouse, out.events);
    check(used <= end - start, "used more tokens than it was given");
    check(!last || used == end - start, "left tokens unused at the end of the input");
    start += used;
  }
  return out;
}

void check_keys_and_positions(const Decoded& decoded, TerminalSize size) {
  for (const InputEvent& e : decoded.events) {
    if (e.kind == InputEvent::Kind::key) {
      check(pc_keys().count(e.character << 8 | e.scan) == 1,
            "a key no PC keyboard gives: " + std::to_string(e.character) + " " +
                std::to_string(e.scan));
      continue;
    }
    // A report at a cell lies inside the terminal; a wheel's is nowhere.
    const bool nowhere = e.column < 0 && e.row < 0;
    check(nowhere || (e.column >= 0 && e.column < size.columns && e.row >= 0 && e.row < size.rows),
          "a mouse position outside the terminal: " + std::to_string(e.column) + "," +
              std::to_string(e.row));
    check(nowhere == (e.wheel != 0), "a wheel notch at a cell, or a press at none");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const TerminalSize terminal{1 + data[0], 1 + data[1]};
  const std::vector<Token> read = tokens_of(data + 2, size - 2);
  // An array of exactly the tokens, so that a read past them is caught.
  const std::unique_ptr<Token[]> exact(new Token[read.size()]);
  std::copy(read.begin(), read.end(), exact.get());
  const std::span<const Token> tokens(exact.get(), read.size());

  const Decoded whole = fed_in_pieces(tokens, {tokens.size()}, terminal);
  check_keys_and_positions(whole, terminal);
  for (std::size_t cut = 1; cut < tokens.size(); ++cut)
    check(same(fed_in_pieces(tokens, {cut, tokens.size()}, terminal), whole),
          "other keys when the input is cut after token " + std::to_string(cut));
  std::vector<std::size_t> one_at_a_time;
  for (std::size_t end = 1; end <= tokens.size(); ++end) one_at_a_time.push_back(end);
  check(same(fed_in_pieces(tokens, one_at_a_time, terminal), whole),
        "other keys when the tokens come one at a time");
  return 0;
}
