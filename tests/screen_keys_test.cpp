/*
 * Checks how screen::get_key turns typed characters, extended keys, pointer pushes and clicks into
 * one integer code. A Script queues the input, the body calls the toolkit on a machine with or
 * without a mouse, and the codes are compared after the run. Where an input must give no code, a
 * plain 'k' is queued behind it, so the call returns 'k' instead of waiting for more input.
 */
#include "screen_support.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using platform::Adapter;
using screen_test::machine;
using screen_test::run_toolkit;
using scripted::Script;

namespace {

// Calls get_key count times and collects the codes.
std::vector<int> keys_read(const Script& script, int count, bool mouse = false, int threshold = 0) {
  std::vector<int> codes;
  const auto result = run_toolkit(
      [&] {
        // Zero means that the start-up threshold stays in force, which is 1 with a mouse.
        if (threshold > 0) screen::set_mouse_h_threshold(static_cast<std::int16_t>(threshold));
        for (int i = 0; i < count; ++i) codes.push_back(screen::get_key());
      },
      script, machine(Adapter::vga, mouse));
  // Fails if get_key asked for more input than was queued, as happens when an expected key or push
  // gives no code.
  EXPECT_FALSE(result.script_ran_out) << scripted::describe(result);
  return codes;
}

TEST(ScreenKeys, CharactersAsTyped) {
  // Codes are not unique across sources: a typed 200 reads the same as the Up key, and a typed 128
  // the same as an upward push of the mouse.
  const int characters[] = {1, 8, 9, 13, 27, 32, 'a', 'Z', '~', 127, 128, 200, 255};
  Script script;
  for (const int c : characters) script.key(static_cast<std::uint8_t>(c));
  const auto codes = keys_read(script, std::size(characters));
  EXPECT_EQ(codes, std::vector<int>(std::begin(characters), std::end(characters)));
}

// Every extended key of the key-code table, by ranges of its extended code.
struct ExtendedRange {
  // Within a range the codes rise in step with the scan codes, so the first code fixes the rest.
  int first_scan, last_scan, first_code;
  const char* keys;
};
// Up to 0x7F the code is the scan code plus 128, which reaches 255 at Alt-8. From 0x80 on it is
// the scan code plus 6, so that it still fits a byte. The two parts overlap: 0x89 gives 143 as
// Shift-Tab does, and 0x8C gives 146 as 0x12 does.
const ExtendedRange extended_keys[] = {
    {0x0F, 0x0F, 143, "Shift-Tab"},
    {0x10, 0x19, 144, "Alt-Q to Alt-P"},
    {0x1E, 0x26, 158, "Alt-A to Alt-L"},
    {0x2C, 0x32, 172, "Alt-Z to Alt-M"},
    {0x3B, 0x44, 187, "F1 to F10"},
    {0x47, 0x49, 199, "Home, Up, PgUp"},
    {0x4B, 0x4B, 203, "Left"},
    {0x4D, 0x4D, 205, "Right"},
    {0x4F, 0x53, 207, "End, Down, PgDn, Ins, Del"},
    {0x54, 0x5D, 212, "Shift-F1 to Shift-F10"},
    {0x5E, 0x67, 222, "Ctrl-F1 to Ctrl-F10"},
    {0x68, 0x71, 232, "Alt-F1 to Alt-F10"},
    {0x72, 0x77, 242, "Ctrl-PrtSc, Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home"},
    {0x78, 0x7F, 248, "Alt-1 to Alt-8"},
    {0x80, 0x83, 134, "Alt-9, Alt-0, Alt-minus, Alt-equals"},
    {0x84, 0x84, 138, "Ctrl-PgUp"},
    {0x85, 0x8C, 139, "F11, F12, Shift-, Ctrl-, Alt-F11 and F12"},
};

TEST(ScreenKeys, EveryExtendedKeyOfTheTable) {
  for (const ExtendedRange& range : extended_keys) {
    Script script;
    std::vector<int> expected;
    for (int scan = range.first_scan; scan <= range.last_scan; ++scan) {
      script.ext(static_cast<std::uint8_t>(scan));
      // For Alt-D, scan code 0x20 in the range from 0x1E: 158 + 2 = 160.
      expected.push_back(range.first_code + scan - range.first_scan);
    }
    EXPECT_EQ(keys_read(script, static_cast<int>(expected.size())), expected) << range.keys;
  }
}

TEST(ScreenKeys, NamedCodes) {
  const std::pair<int, int> cases[] = {
      {screen::key_f1, 187},        {screen::key_f10, 196},     {screen::key_up, 200},
      {screen::key_alt_d, 160},     {screen::key_ins, 210},     {screen::key_del, 211},
      {screen::key_ctrl_pgup, 138}, {screen::key_alt_z, 172},   {screen::key_alt_8, 255},
      {screen::key_shift_tab, 143}, {screen::key_alt_f12, 146}, {screen::key_ctrl_home, 247},
  };
  // Pins the named constants to literal numbers, so that changing a constant cannot go unnoticed.
  for (const auto& [name, code] : cases) EXPECT_EQ(name, code);
}

TEST(ScreenKeys, ExtendedKeysOutsideTheTableAreDropped) {
  std::set<int> known;
  for (const ExtendedRange& range : extended_keys)
    for (int scan = range.first_scan; scan <= range.last_scan; ++scan) known.insert(scan);
  Script script;
  for (int scan = 0; scan <= 255; ++scan) {
    if (known.count(scan)) continue;
    // Every unknown scan code goes into one script ahead of the 'k', so a single call has to skip
    // them all.
    script.ext(static_cast<std::uint8_t>(scan));
  }
  script.key('k');
  EXPECT_EQ(keys_read(script, 1), std::vector<int>{'k'});
}

TEST(ScreenKeys, WithoutAMouseOnlyKeysCount) {
  // The starting values differ from the expected ones, so a call that left them unset would fail
  // the test.
  bool available = true;
  int threshold = -1;
  int code = 0;
  run_toolkit(
      [&] {
        available = screen::mouse_available();
        threshold = screen::mouse_h_threshold();
        // The push and the click are queued ahead of the Up key; without a mouse they must not
        // produce a code.
        code = screen::get_key();
      },
      Script().mouse(0, -5).click().ext(scripted::scan_up), machine(Adapter::vga, false));
  EXPECT_FALSE(available);
  EXPECT_EQ(threshold, 0);
  EXPECT_EQ(code, screen::key_up);
}

TEST(ScreenKeys, MouseStartUp) {
  bool available = false;
  int threshold = 0;
  run_toolkit(
      [&] {
        available = screen::mouse_available();
        threshold = screen::mouse_h_threshold();
      },
      {}, machine(Adapter::vga, true));
  EXPECT_TRUE(available);
  EXPECT_EQ(threshold, 1);
}

TEST(ScreenKeys, MouseDriverCalls) {
  std::int16_t column = 0, row = 0;
  screen::MouseAction action = 9;
  run_toolkit(
      [&] {
        screen::mouse_move_to(40, 13);
        screen::mouse_state(action, column, row);
      },
      {}, machine(Adapter::vga, true));
  EXPECT_EQ(action, screen::action_none);
  EXPECT_EQ(column, 39); // cells counted from 1 in, from 0 out
  EXPECT_EQ(row, 12);
}

// The pointer is pushed (dx, dy) cells from the re-centred position; a key 'k'
// follows, so a push inside the dead zone reads as 'k'.
TEST(ScreenKeys, MouseDeadZone) {
  struct Case {
    int threshold, dx, dy, code;
  };
  // Up fires at 1 cell and down at 3, whatever the threshold. Left fires at the threshold and
  // right two cells beyond it: with 3, a push of -3 gives 130, 4 gives nothing and 5 gives 131.
  // When both directions pass their limits, the vertical one wins, as (5, 3) giving 129 shows.
  const Case cases[] = {
      {3, 0, -1, 128},  {3, 0, 2, 'k'},  {3, 0, 3, 129},  {3, -2, 0, 'k'},
      {3, -3, 0, 130},  {3, 4, 0, 'k'},  {3, 5, 0, 131},  {3, 5, 3, 129},
      {3, -3, -1, 128}, {3, 4, 2, 'k'},  {1, -1, 0, 130}, {1, 2, 0, 'k'},
      {1, 3, 0, 131},   {1, 0, -1, 128}, {1, 0, 3, 129},  {1, 0, 2, 'k'},
  };
  for (const Case& c : cases) {
    const auto codes = keys_read(Script().mouse(c.dx, c.dy).key('k'), 1, true, c.threshold);
    EXPECT_EQ(codes, std::vector<int>{c.code})
        << "threshold " << c.threshold << " push " << c.dx << "," << c.dy;
  }
}

TEST(ScreenKeys, EachCallRecentresThePointer) {
  // Pushed up once, the pointer is put back in the middle before the next
  // call, so the next call waits for the key.
  EXPECT_EQ(keys_read(Script().mouse(0, -4).key('k'), 2, true, 3), (std::vector<int>{128, 'k'}));
}

TEST(ScreenKeys, ClicksWaitAndDrainThePressCount) {
  struct Case {
    std::uint8_t buttons;
    int code;
    std::int16_t button;
  };
  // The button mask of the script, the code get_key returns, and the button number mouse_pressed
  // takes: mask 1 is button 0, mask 2 is button 1.
  const Case cases[] = {{1, 133, 0}, {2, 132, 1}};
  for (const Case& c : cases) {
    int code = 0;
    bool pressed_after = true;
    const auto result = run_toolkit(
        [&] {
          code = screen::get_key();
          // get_key has to use up the recorded press itself; otherwise this query would still
          // report it.
          pressed_after = screen::mouse_pressed(c.button);
        },
        Script().click(c.buttons), machine(Adapter::vga, true));
    EXPECT_EQ(code, c.code);
    EXPECT_FALSE(pressed_after);
    // The wait is part of returning a click code. The next test checks that a plain key does not
    // pay for it.
    EXPECT_GE(result.elapsed_ms, 200u);
  }
}

TEST(ScreenKeys, AKeyTakesNoClickWait) {
  const auto result =
      run_toolkit([] { screen::get_key(); }, Script().key('k'), machine(Adapter::vga, true));
  EXPECT_LT(result.elapsed_ms, 200u);
}

TEST(ScreenKeys, AHeldButtonRepeats) {
  // The button is pressed and not released, so three calls in a row each return the click code.
  EXPECT_EQ(keys_read(Script().press(1), 3, true, 3), (std::vector<int>{133, 133, 133}));
}

TEST(ScreenKeys, BothButtonsGiveNoCode) {
  // Mask 3 is both buttons at once, which matches neither click code, so the call goes on to the
  // 'k'.
  EXPECT_EQ(keys_read(Script().press(3).key('k'), 1, true, 3), std::vector<int>{'k'});
}

TEST(ScreenKeys, AMoveWinsOverAClickOfTheSamePoll) {
  // The third argument holds a button down during the push. The result is the move code, 129 or
  // 130, not the click code 133 or 132.
  EXPECT_EQ(keys_read(Script().mouse(0, 3, 1).release(), 1, true, 3), std::vector<int>{129});
  EXPECT_EQ(keys_read(Script().mouse(-3, 0, 2).release(), 1, true, 3), std::vector<int>{130});
}

} // namespace
