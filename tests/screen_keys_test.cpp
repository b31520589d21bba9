/*
 * Checks which number screen::get_key returns for scripted typed characters, extended keys and
 * mouse steps, and what the mouse calls report about cells. Each test builds a Script, runs
 * toolkit code on a machine made by machine(), with or without a mouse, and compares what the
 * lambda left in captured locals once run_toolkit has returned. The tests that compare runs of
 * codes go through keys_read. The table extended_keys serves two opposite tests: scan codes in it
 * must give their codes, and the others must give nothing.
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
std::vector<int> keys_read(const Script& script, int count, bool mouse = false) {
  std::vector<int> codes;
  const auto result = run_toolkit(
      [&] {
        for (int i = 0; i < count; ++i) codes.push_back(screen::get_key());
      },
      script, machine(Adapter::vga, mouse));
  // Asking for more codes than the script yields fails here, so count must match what the script
  // should produce. The check is not fatal, and the codes are still returned for the caller to
  // compare.
  EXPECT_FALSE(result.script_ran_out) << scripted::describe(result);
  return codes;
}

TEST(ScreenKeys, CharactersAsTyped) {
  // The values above 127 check that a character comes back as a positive number. 200 is also the
  // code of the Up key, so the code alone does not tell the two apart.
  const int characters[] = {1, 8, 9, 13, 27, 32, 'a', 'Z', '~', 127, 128, 200, 255};
  Script script;
  for (const int c : characters) script.key(static_cast<std::uint8_t>(c));
  const auto codes = keys_read(script, std::size(characters));
  EXPECT_EQ(codes, std::vector<int>(std::begin(characters), std::end(characters)));
}

// Every extended key of the key-code table, by ranges of its extended code.
struct ExtendedRange {
  // Both scan ends are inclusive, and codes rise by one from first_code.
  int first_scan, last_scan, first_code;
  const char* keys;
};
// Up to 0x7F the code is the scan code plus 128, so 0x3B (59) gives 187. From 0x80 on it is the
// scan code plus 6, so 0x84 (132) gives 138. The two parts overlap: 143 to 146 come from 0x0F to
// 0x12 and again from 0x89 to 0x8C.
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
      // For scan 0x13 in the range from 0x10 this is 144 + 19 - 16 = 147.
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
  for (const auto& [name, code] : cases) EXPECT_EQ(name, code);
}

TEST(ScreenKeys, ExtendedKeysOutsideTheTableAreDropped) {
  std::set<int> known;
  // Built from the same table, so a range added there leaves this test and joins the one above.
  for (const ExtendedRange& range : extended_keys)
    for (int scan = range.first_scan; scan <= range.last_scan; ++scan) known.insert(scan);
  Script script;
  for (int scan = 0; scan <= 255; ++scan) {
    if (known.count(scan)) continue;
    script.ext(static_cast<std::uint8_t>(scan));
  }
  script.key('k');
  // A single read is enough: a code from one of the scan codes before it would be returned in
  // place of 'k'.
  EXPECT_EQ(keys_read(script, 1), std::vector<int>{'k'});
}

TEST(ScreenKeys, WithoutAMouseOnlyKeysCount) {
  // Starts as the opposite of the expected answer, so the test fails if the call is never reached.
  bool available = true;
  int code = 0;
  run_toolkit(
      [&] {
        available = screen::mouse_available();
        code = screen::get_key();
      },
      Script().click_at(10, 5).wheel_down().ext(scripted::scan_up), machine(Adapter::vga, false));
  EXPECT_FALSE(available);
  EXPECT_EQ(code, screen::key_up);
}

TEST(ScreenKeys, MouseStartUp) {
  bool available = false;
  run_toolkit([&] { available = screen::mouse_available(); }, {}, machine(Adapter::vga, true));
  EXPECT_TRUE(available);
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

// Each script ends with the key 'k', so a mouse step that gives nothing reads
// as 'k'.
TEST(ScreenKeys, MouseCodes) {
  struct Case {
    const char* what;
    Script script;
    std::vector<int> codes;
  };
  // The third argument of click_at is a button mask: 1 is left, 2 right, and 3 both, which gives
  // the left code before the right one.
  const Case cases[] = {
      {"left click", Script().click_at(10, 5), {133, 'k'}},
      {"right click", Script().click_at(10, 5, 2), {132, 'k'}},
      {"double click", Script().double_click_at(10, 5), {133, 133, 'k'}},
      {"a held button clicks once", Script().pointer(10, 5, 1), {133, 'k'}},
      {"both buttons", Script().click_at(10, 5, 3), {133, 132, 'k'}},
      {"motion", Script().pointer(10, 5).pointer(60, 20), {'k'}},
      {"a drag clicks where it starts",
       Script().pointer(10, 5, 1).pointer(60, 20, 1).release(),
       {133, 'k'}},
      {"wheel up", Script().wheel_up(), {128, 'k'}},
      {"wheel down", Script().wheel_down().wheel_down(), {129, 129, 'k'}},
  };
  for (const Case& c : cases) {
    const Script script = Script(c.script).key('k');
    // The count includes the final 'k', so a surplus mouse code shows up ahead of it and breaks
    // the comparison.
    EXPECT_EQ(keys_read(script, static_cast<int>(c.codes.size()), true), c.codes) << c.what;
  }
}

TEST(ScreenKeys, AClickGivesItsCell) {
  std::int16_t column = 0, row = 0;
  int code = 0;
  run_toolkit(
      [&] {
        // The click is read first, then its cell is asked for. The pointer moves on to 50, 9
        // before the release, yet the cell stays that of the press.
        code = screen::get_key();
        screen::mouse_click(column, row);
      },
      Script().pointer(30, 8, 1).pointer(50, 9, 1).release(), machine(Adapter::vga, true));
  EXPECT_EQ(code, 133);
  EXPECT_EQ(column, 29); // 0-based, where the button went down
  EXPECT_EQ(row, 7);
}

TEST(ScreenKeys, AClickTakesNoWait) {
  const auto result =
      run_toolkit([] { screen::get_key(); }, Script().click_at(10, 5), machine(Adapter::vga, true));
  // A double click reads as two codes of 133, so a first press can be reported at once; holding it
  // back for 200 ms or more fails here.
  EXPECT_LT(result.elapsed_ms, 200u);
}

} // namespace
