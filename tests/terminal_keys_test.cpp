// What the terminal sends, as BIOS keys and mouse clicks at cells.
#include "platform/terminal/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

using terminal::keys::MouseTrack;
using terminal::keys::Token;

// The code is one whole character, not a byte of its encoding: é is passed as 0xE9 and € as
// 0x20AC.
Token ch(int c) {
  return {Token::Kind::character, c};
}
// The code is a curses key code such as KEY_UP, or one of the numbers in names. The separate kind
// keeps it apart from a character of the same value.
Token fn(int code) {
  return {Token::Kind::function, code};
}
// Makes one token per byte, which suits the ASCII escape sequences here. A character beyond ASCII
// would fall apart into several tokens in UTF-8, so the tests build those with ch.
std::vector<Token> text(std::string_view s) {
  std::vector<Token> tokens;
  // Without the cast, a byte above 127 would become a negative code where char is signed.
  for (char c : s) tokens.push_back(ch(static_cast<unsigned char>(c)));
  return tokens;
}

// Key codes above KEY_MAX that curses names from the terminfo entry.
const std::map<int, const char*> names = {
    {600, "kHOM5"}, {601, "kEND5"}, {602, "kLFT5"}, {603, "kRIT5"}, {604, "kPRV5"},
    {605, "kNXT5"}, {606, "kUP3"},  {607, "kDC7"},  {608, "kXYZ5"},
};

// Stands in for the curses lookup, so the tests need no terminal. A code missing from names gives
// nullptr, as 700 does, while 608 has a name that stands for no key; the tests expect no event
// from either.
const terminal::keys::Namer name = [](int code) -> const char* {
  const auto found = names.find(code);
  return found == names.end() ? nullptr : found->second;
};

// The events as "CC SS" for keys, "mouse COLUMN ROW BUTTONS" (0-based cell)
// for the buttons and "wheel NOTCHES" for the wheel, separated by " | ".
std::string described(const std::vector<host::InputEvent>& events) {
  std::string result;
  for (const host::InputEvent& e : events) {
    char item[40];
    // The order of the checks matters: a wheel event is told from a button event only by its
    // nonzero wheel, and its cell and buttons are left out of the text.
    if (e.kind == host::InputEvent::Kind::key)
      std::snprintf(item, sizeof item, "%02X %02X", e.character, e.scan);
    else if (e.wheel != 0)
      std::snprintf(item, sizeof item, "wheel %d", e.wheel);
    else
      std::snprintf(item, sizeof item, "mouse %d %d %d", e.column, e.row, e.buttons);
    // The separator goes only before the second and later items. Item is made a std::string
    // because adding two character pointers would not compile.
    result += (result.empty() ? "" : " | ") + std::string(item);
  }
  return result;
}

// Decodes all tokens, as they are once no more came in time.
std::string decode(const std::vector<Token>& tokens, MouseTrack& mouse,
                   terminal::keys::TerminalSize size = {}) {
  std::vector<host::InputEvent> events;
  // False says that no more input will come, so even an unfinished sequence must be used up, and
  // the count has to equal the number of tokens. EXPECT is used because ASSERT cannot return from
  // a function that has a result.
  EXPECT_EQ(terminal::keys::decode(tokens, false, name, size, mouse, events), tokens.size());
  return described(events);
}

// Starts from a fresh MouseTrack, so no button state passes from one case to the next.
std::string decode(const std::vector<Token>& tokens) {
  MouseTrack mouse;
  return decode(tokens, mouse);
}

// One row of a table: a label shown on failure, the tokens, and the expected text in the format of
// described. An empty keys means that the input must give no event.
struct Case {
  const char* what;
  std::vector<Token> input;
  const char* keys;
};

// Enter and Ctrl-Enter differ only in the character, 13 against 10, and share scan code 1C. DEL
// and Ctrl-H must both come out as Backspace. Accented letters get their code page 437 character
// with scan code 00, and a character without a glyph there gives nothing.
TEST(TerminalKeys, CharactersAreTheKeysTyped) {
  const Case cases[] = {
      {"letter", {ch('a')}, "61 1E"},
      {"capital", {ch('A')}, "41 1E"},
      {"digit", {ch('1')}, "31 02"},
      {"space", {ch(' ')}, "20 39"},
      {"Enter", {ch(13)}, "0D 1C"},
      {"Ctrl-Enter", {ch(10)}, "0A 1C"},
      {"Tab", {ch(9)}, "09 0F"},
      {"Backspace as DEL", {ch(127)}, "08 0E"},
      {"Backspace as Ctrl-H", {ch(8)}, "08 0E"},
      {"Ctrl-A", {ch(1)}, "01 1E"},
      {"Ctrl-Z", {ch(26)}, "1A 2C"},
      {"Ctrl-2", {ch(0)}, "00 03"},
      {"é", {ch(0xE9)}, "82 00"},
      {"ß", {ch(0xDF)}, "E1 00"},
      {"½", {ch(0xBD)}, "AB 00"},
      {"no such glyph: €", {ch(0x20AC)}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.keys) << c.what;
}

// Esc before a key stands for Alt, giving character 00 and a scan code. Esc with O or [ also
// begins longer sequences, and counts as Alt only because decode is told that nothing follows. An
// octal escape takes at most three digits, so "\0331" is Esc and then the digit 1.
TEST(TerminalKeys, EscapeAloneAndWithAlt) {
  const Case cases[] = {
      {"Esc", {ch(27)}, "1B 01"},
      {"Esc twice", {ch(27), ch(27)}, "1B 01 | 1B 01"},
      {"Alt-D", text("\033d"), "00 20"},
      {"Alt-Shift-D", text("\033D"), "00 20"},
      {"Alt-Q", text("\033q"), "00 10"},
      {"Alt-M", text("\033m"), "00 32"},
      {"Alt-1", text("\0331"), "00 78"},
      {"Alt-9", text("\0339"), "00 80"},
      {"Alt-0", text("\0330"), "00 81"},
      {"Alt-minus", text("\033-"), "00 82"},
      {"Alt-equals", text("\033="), "00 83"},
      {"Alt-Backspace", text("\033\177"), "00 0E"},
      {"Alt-O", text("\033O"), "00 18"},
      {"Alt-[", text("\033["), "00 1A"},
      {"Alt with a control character", text("\033\001"), ""},
      {"Alt-F1 as Esc and F1", {ch(27), fn(KEY_F(1))}, "00 68"},
      {"Alt-Home as Esc and Home", {ch(27), fn(KEY_HOME)}, "00 97"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.keys) << c.what;
}

// Function keys are numbered in blocks of twelve: from 13 with Shift, 25 with Ctrl, 37 with
// Ctrl-Shift and 49 with Alt. So KEY_F(38) is the second key of the Ctrl-Shift block and gives 5F,
// the code of Ctrl-F2. Codes from 600 up are resolved through name.
TEST(TerminalKeys, CursesKeyCodes) {
  const Case cases[] = {
      {"Up", {fn(KEY_UP)}, "00 48"},
      {"Down", {fn(KEY_DOWN)}, "00 50"},
      {"Left", {fn(KEY_LEFT)}, "00 4B"},
      {"Right", {fn(KEY_RIGHT)}, "00 4D"},
      {"Home", {fn(KEY_HOME)}, "00 47"},
      {"End", {fn(KEY_END)}, "00 4F"},
      {"PgUp", {fn(KEY_PPAGE)}, "00 49"},
      {"PgDn", {fn(KEY_NPAGE)}, "00 51"},
      {"Ins", {fn(KEY_IC)}, "00 52"},
      {"Del", {fn(KEY_DC)}, "00 53"},
      {"keypad Home", {fn(KEY_A1)}, "00 47"},
      {"keypad PgDn", {fn(KEY_C3)}, "00 51"},
      {"Shift-Tab", {fn(KEY_BTAB)}, "00 0F"},
      {"keypad Enter", {fn(KEY_ENTER)}, "0D 1C"},
      {"Backspace", {fn(KEY_BACKSPACE)}, "08 0E"},
      {"Shift-Left", {fn(KEY_SLEFT)}, "00 4B"},
      {"F1", {fn(KEY_F(1))}, "00 3B"},
      {"F10", {fn(KEY_F(10))}, "00 44"},
      {"F11", {fn(KEY_F(11))}, "00 85"},
      {"F12", {fn(KEY_F(12))}, "00 86"},
      {"Shift-F1", {fn(KEY_F(13))}, "00 54"},
      {"Shift-F10", {fn(KEY_F(22))}, "00 5D"},
      {"Shift-F12", {fn(KEY_F(24))}, "00 88"},
      {"Ctrl-F1", {fn(KEY_F(25))}, "00 5E"},
      {"Ctrl-F11", {fn(KEY_F(35))}, "00 89"},
      {"Ctrl-Shift-F2", {fn(KEY_F(38))}, "00 5F"},
      {"Alt-F1", {fn(KEY_F(49))}, "00 68"},
      {"Alt-F10", {fn(KEY_F(58))}, "00 71"},
      {"Alt-F12", {fn(KEY_F(60))}, "00 8C"},
      {"Ctrl-Home", {fn(600)}, "00 77"},
      {"Ctrl-End", {fn(601)}, "00 75"},
      {"Ctrl-Left", {fn(602)}, "00 73"},
      {"Ctrl-Right", {fn(603)}, "00 74"},
      {"Ctrl-PgUp", {fn(604)}, "00 84"},
      {"Ctrl-PgDn", {fn(605)}, "00 76"},
      {"Alt-Up", {fn(606)}, "00 98"},
      {"Ctrl-Alt-Del", {fn(607)}, "00 A3"},
      {"unknown name", {fn(608)}, ""},
      {"unnamed code", {fn(700)}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.keys) << c.what;
}

// Sequences the terminfo entry does not describe reach the decoder as
// characters.
TEST(TerminalKeys, SequencesOfOtherTerminals) {
  // The number after the semicolon is one more than the sum of Shift 1, Alt 2 and Ctrl 4, so 5 is
  // Ctrl and 3 is Alt. Unknown or cut sequences must vanish whole, not leak their characters as
  // keys.
  const Case cases[] = {
      {"Up", text("\033[A"), "00 48"},
      {"Up in keypad mode", text("\033OA"), "00 48"},
      {"Ctrl-Home", text("\033[1;5H"), "00 77"},
      {"Ctrl-End", text("\033[1;5F"), "00 75"},
      {"Ctrl-Left", text("\033[1;5D"), "00 73"},
      {"Ctrl-Right", text("\033[1;5C"), "00 74"},
      {"Ctrl-PgUp", text("\033[5;5~"), "00 84"},
      {"Ctrl-PgDn", text("\033[6;5~"), "00 76"},
      {"Home", text("\033[1~"), "00 47"},
      {"End", text("\033[4~"), "00 4F"},
      {"Del", text("\033[3~"), "00 53"},
      {"F1", text("\033OP"), "00 3B"},
      {"Ctrl-F1", text("\033O5P"), "00 5E"},
      {"Shift-F1", text("\033[1;2P"), "00 54"},
      {"F5", text("\033[15~"), "00 3F"},
      {"Shift-F5", text("\033[15;2~"), "00 58"},
      {"Alt-F11", text("\033[23;3~"), "00 8B"},
      {"Ctrl-F12", text("\033[24;5~"), "00 8A"},
      {"Shift-Tab", text("\033[Z"), "00 0F"},
      {"unknown", text("\033[99x"), ""},
      {"cut short", text("\033[1;5"), ""},
      {"followed by a key", text("\033[Aa"), "00 48 | 61 1E"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.keys) << c.what;
}

// The steps share one MouseTrack and depend on their order: a release or a motion is judged by the
// buttons held before it.
TEST(TerminalMouse, ButtonsAtTheirCellsAndTheWheel) {
  MouseTrack mouse;
  // Reports count cells from 1, so 13;7 becomes cell 12 6; a final M is a press or motion and m a
  // release. The older X10 form adds 32 to each byte: octal 055 is 45, which gives column 13 and
  // so cell 12. Its release does not name the button.
  const Case steps[] = {
      {"motion alone", text("\033[<35;10;5M"), ""},
      {"left press", text("\033[<0;13;7M"), "mouse 12 6 1"},
      {"drag", text("\033[<32;11;7M"), ""},
      {"left release", text("\033[<0;11;7m"), "mouse 10 6 0"},
      {"right press and release", text("\033[<2;11;7M\033[<2;11;7m"),
       "mouse 10 6 2 | mouse 10 6 0"},
      {"middle press", text("\033[<1;11;7M"), "mouse 10 6 4"},
      {"motion without buttons ends a lost release", text("\033[<35;12;7M"), "mouse 11 6 0"},
      {"modifiers ignored", text("\033[<16;12;7M"), "mouse 11 6 1"},
      {"release", text("\033[<16;12;7m"), "mouse 11 6 0"},
      {"wheel up and down", text("\033[<64;20;20M\033[<65;20;20M"), "wheel -1 | wheel 1"},
      {"sideways wheel ignored", text("\033[<66;20;20M\033[<67;20;20M"), ""},
      {"nothing changed", text("\033[<35;12;7M"), ""},
      {"X10 press", text("\033[M\040\055\050"), "mouse 12 7 1"},
      {"X10 release", text("\033[M\043\055\050"), "mouse 12 7 0"},
      {"malformed", text("\033[<0;0M"), ""},
  };
  for (const Case& c : steps) EXPECT_EQ(decode(c.input, mouse), c.keys) << c.what;
}

TEST(TerminalMouse, ReportsAreHeldInsideTheTerminal) {
  MouseTrack mouse;
  // With 100 columns and 30 rows the last cell is 99 29, so a report at 250;99 must be pulled back
  // to it, for the release as well as the press.
  const terminal::keys::TerminalSize size{100, 30};
  EXPECT_EQ(decode(text("\033[<0;250;99M"), mouse, size), "mouse 99 29 1");
  EXPECT_EQ(decode(text("\033[<0;250;99m"), mouse, size), "mouse 99 29 0");
  EXPECT_EQ(decode(text("\033[M\040\041\041"), mouse, size), "mouse 0 0 1");
}

// Input that comes in pieces: what a piece ends in the middle of waits for
// the rest, and the keys are those of the whole input. Without a rest (none
// came in time) the unfinished part is decoded as it is.
TEST(TerminalKeys, SequencesSplitAcrossReads) {
  // The two Escs in a row are the hard spot: the first is a key of its own, the second begins F1.
  // The last Esc stands alone at the end of the input.
  const std::vector<Token> whole =
      text("a\033[1;5H\033[<0;13;7M\033\033OP\033[M\043\055\050\033x\033");
  MouseTrack whole_mouse;
  const std::string expected = decode(whole, whole_mouse);
  // Pins the uncut result to a literal, so that the loop below cannot pass by comparing two
  // equally wrong decodings.
  EXPECT_EQ(expected,
            "61 1E | 00 77 | mouse 12 6 1 | 1B 01 | 00 3B | mouse 12 7 0 | 00 2D | 1B 01");
  // Cuts at every inner position, so neither piece is empty.
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    MouseTrack mouse;
    std::vector<host::InputEvent> events;
    const std::span<const Token> all(whole);
    // True says that more may come, so decode stops before an unfinished sequence and returns how
    // many tokens it used. After a cut at 3 the unused tokens are Esc and [, which would otherwise
    // turn into Alt-[.
    const std::size_t used = terminal::keys::decode(all.first(cut), true, name, {}, mouse, events);
    // Must hold before going on, as subspan needs an offset within the tokens.
    ASSERT_LE(used, cut);
    // Goes on from the first unused token with the same mouse and events, so the new events are
    // added after those of the first piece.
    EXPECT_EQ(terminal::keys::decode(all.subspan(used), false, name, {}, mouse, events),
              whole.size() - used);
    EXPECT_EQ(described(events), expected) << "cut after " << cut;
    EXPECT_EQ(mouse.buttons, whole_mouse.buttons);
  }
}

TEST(TerminalKeys, TheRestOfASequenceIsWaitedFor) {
  std::vector<host::InputEvent> events;
  MouseTrack mouse;
  const std::vector<Token> begun = text("x\033[1;");
  // Only the x is used; the four tokens of the begun sequence stay for the next call.
  EXPECT_EQ(terminal::keys::decode(begun, true, name, {}, mouse, events), 1u);
  EXPECT_EQ(described(events), "78 2D");
  // After a lone Esc curses has waited already; inside a sequence a while.
  EXPECT_EQ(terminal::keys::rest_timeout_ms(text("\033")), 0);
  // Takes the tokens still waiting, not the whole input, and is compared with the named constant
  // so that the delay can be tuned without changing the test.
  EXPECT_EQ(terminal::keys::rest_timeout_ms(text("\033[1;")), terminal::keys::sequence_timeout_ms);
}

} // namespace
