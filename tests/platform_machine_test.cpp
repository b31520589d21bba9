// The virtual PC's BIOS, mouse driver, memory, keyboard, speaker and clock,
// and the scripted backend that runs programs on it.
#include "platform/console.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "platform/scripted/harness.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::Adapter;
using platform::MachineConfig;
using platform::Registers;
using scripted::Script;

// Loads the four general registers, runs the interrupt and returns what it left. Registers the
// service does not touch come back as passed in, so tests preset marker values to see whether
// anything answered.
Registers call(std::uint8_t number, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
               std::uint16_t dx = 0) {
  Registers r;
  r.ax.x = ax;
  r.bx.x = bx;
  r.cx.x = cx;
  r.dx.x = dx;
  platform::intr(number, r);
  return r;
}

// Only the fields that these tests vary are set; the rest of the configuration keeps its defaults.
MachineConfig machine(Adapter adapter, bool mouse = true, int rows = 25) {
  MachineConfig config;
  config.adapter = adapter;
  config.mouse = mouse;
  config.screen_rows = rows;
  return config;
}

// What each adapter answers to the calls by which programs tell them apart. An unanswered call is
// recognised by its registers lacking the expected value.
struct VideoCase {
  Adapter adapter;
  std::uint8_t mode;
  bool state_size_answered; // AX=1C00h gives AL=1Ch
  bool addressing_answered; // AX=1200h BL=32h gives AL=12h
  bool ega_info_answered;   // AH=12h BL=10h changes CX
};

TEST(VideoBios, AnswersAsTheAdapterDoes) {
  const VideoCase cases[] = {
      {Adapter::mono, 7, false, false, false},
      {Adapter::cga, 3, false, false, false},
      {Adapter::ega, 3, false, false, true},
      {Adapter::vga, 3, true, true, true},
  };
  for (const VideoCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    platform::reset_machine(machine(c.adapter));
    // Function 0Fh returns the mode in AL, the number of columns in AH and the active page in BH.
    const Registers state = call(0x10, 0x0F00);
    EXPECT_EQ(state.ax.low(), c.mode);
    EXPECT_EQ(state.ax.high(), 80);
    EXPECT_EQ(state.bx.high(), 0);
    EXPECT_EQ(call(0x10, 0x1C00, 0, 0x0007).ax.low() == 0x1C, c.state_size_answered);
    EXPECT_EQ(call(0x10, 0x1200, 0x0032).ax.low() == 0x12, c.addressing_answered);
    // CX goes in as FFFF, so any answer of the adapter shows as a change; MDA and CGA must leave
    // it alone.
    EXPECT_EQ(call(0x10, 0x1200, 0x0010, 0xFFFF).cx.x != 0xFFFF, c.ega_info_answered);
  }
}

TEST(VideoBios, KeepsCursorPositionAndShape) {
  platform::reset_machine();
  EXPECT_EQ(call(0x10, 0x0300).cx.x, 0x0607); // the colour default
  // DH is the row and DL the column, both from zero: 0x0C is 12 and 0x27 is 39.
  call(0x10, 0x0200, 0, 0, 0x0C27);           // row 12, column 39
  call(0x10, 0x0100, 0, 0x0E00);              // start 14, end 0
  const Registers r = call(0x10, 0x0300);
  EXPECT_EQ(r.dx.x, 0x0C27);
  EXPECT_EQ(r.cx.x, 0x0E00);
  // BH selects the page. Moving the cursor of page 1 must not disturb the position stored for page
  // 0, which is read next.
  call(0x10, 0x0200, 0x0100, 0, 0x0101); // page 1 has its own position
  EXPECT_EQ(call(0x10, 0x0300).dx.x, 0x0C27);
  EXPECT_EQ(call(0x10, 0x0300, 0x0100).dx.x, 0x0101);
  platform::reset_machine(machine(Adapter::mono));
  EXPECT_EQ(call(0x10, 0x0300).cx.x, 0x0B0C);
}

struct ShapeCase {
  Adapter adapter;
  std::uint16_t shape; // CH start, CL end
  bool visible;
  int start, end; // as the host sees them, in an 8-line cell
};

TEST(VideoBios, PresentsTheCursorShape) {
  // Bit 0x20 of the start hides the cursor, as does a start below the end line (0x0E00).
  // Monochrome shapes are scaled from 14 lines to 8: 12 * 8 / 14 gives 6, 13 gives 7 and 8 gives
  // 4. Start and end of the hidden cases are not compared.
  const ShapeCase cases[] = {
      {Adapter::vga, 0x0607, true, 6, 7},   {Adapter::vga, 0x0407, true, 4, 7},
      {Adapter::vga, 0x2607, false, 6, 7},  {Adapter::vga, 0x0E00, false, 7, 0},
      {Adapter::mono, 0x0C0D, true, 6, 7},  {Adapter::mono, 0x080D, true, 4, 7},
      {Adapter::mono, 0x0E00, false, 7, 0},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.shape);
    const auto result =
        scripted::run([&] { call(0x10, 0x0100, 0, c.shape); }, {}, machine(c.adapter));
    EXPECT_EQ(result.final_screen.cursor_visible, c.visible);
    if (c.visible) {
      EXPECT_EQ(result.final_screen.cursor_start, c.start);
      EXPECT_EQ(result.final_screen.cursor_end, c.end);
    }
  }
}

TEST(Memory, VideoSegmentsAreWholeAndShown) {
  struct Case {
    Adapter adapter;
    std::uint16_t shown, hidden;
  };
  // Each adapter shows one of the two segments, and the roles swap between colour and monochrome.
  for (const Case c : {Case{Adapter::vga, 0xB800, 0xB000}, Case{Adapter::mono, 0xB000, 0xB800}}) {
    const auto result = scripted::run(
        [&] {
          platform::poke_word(c.shown, 0, 0x1E41); // 'A' yellow on blue at row 1
          // A row takes 160 bytes, two per cell with the character first, so 160 * 24 + 158 is row
          // 25, column 80. The high byte 0x07 is the attribute.
          platform::poke_word(c.shown, 160 * 24 + 158, 0x0742);
          // Offset 2 is the second cell of the first row. That cell has to stay blank on the
          // screen, because this segment is not the one displayed.
          platform::poke_word(c.hidden, 2, 0x0743);
          platform::poke_word(c.shown, 0xFFFF, 0x1234); // wraps inside the segment
          EXPECT_EQ(platform::peek(c.shown, 0xFFFF), 0x34);
          EXPECT_EQ(platform::peek(c.shown, 0x0000), 0x12);
          // The wrapped word put 0x12 over the character at offset 0, so the 'A' is written again
          // for the screen check. The attribute at offset 1 was not touched.
          platform::poke(c.shown, 0, 'A');
        },
        {}, machine(c.adapter));
    const scripted::Screen& screen = result.final_screen;
    EXPECT_EQ(screen.character(1, 1), 'A');
    EXPECT_EQ(screen.attribute(1, 1), 0x1E);
    EXPECT_EQ(screen.character(1, 2), ' ');
    EXPECT_EQ(screen.character(25, 80), 'B');
  }
}

TEST(Memory, MouseVectorAndOtherSegments) {
  platform::reset_machine(machine(Adapter::vga, true));
  // Interrupt vectors take four bytes each, so the one for 33h lies at 0x33 * 4 = 0xCC. A program
  // can take a zero there to mean that no mouse driver is loaded.
  EXPECT_NE(platform::peek_word(0, 0xCC), 0);
  platform::reset_machine(machine(Adapter::vga, false));
  EXPECT_EQ(platform::peek_word(0, 0xCC), 0);
  platform::poke(0x1234, 5, 7);
  // Memory outside the modelled segments does not keep what is written and reads as zero.
  EXPECT_EQ(platform::peek(0x1234, 5), 0);
  EXPECT_EQ(platform::peek_word(0xB800, 0), 0x0720); // a blank screen
}

TEST(Ports, RetraceBitsChange) {
  platform::reset_machine();
  // Sets of the values seen: two members mean that the bit was read both clear and set within the
  // 32 reads.
  std::set<std::uint8_t> horizontal, vertical;
  for (int i = 0; i < 32; ++i) {
    const std::uint8_t status = platform::port_in(0x3DA);
    horizontal.insert(status & 1);
    vertical.insert(status & 8);
  }
  EXPECT_EQ(horizontal.size(), 2u);
  EXPECT_EQ(vertical.size(), 2u);
  // The wait of a snow-safe cell write: let a running retrace pass, then wait
  // for the next one; it must end.
  for (int cell = 0; cell < 100; ++cell) {
    int reads = 0;
    for (;;) {
      ++reads;
      const std::uint8_t status = platform::port_in(0x3DA);
      // In a vertical retrace the cell could be written at once. Otherwise a horizontal retrace
      // already running is let pass, and the loop then waits for bit 0 to rise, so the write gets
      // a full retrace.
      if (status & 8) break;
      if (status & 1) {
        platform::port_in(0x3DA);
        continue;
      }
      while (!(platform::port_in(0x3DA) & 1)) ++reads;
      break;
    }
    ASSERT_LT(reads, 10);
  }
  // A port that nothing answers reads with all bits set.
  EXPECT_EQ(platform::port_in(0x60), 0xFF);
}

struct MouseAnswer {
  bool installed;
  int rows;
  std::uint16_t reset_ax, reset_bx, x, y; // after the reset, position from function 3
};

TEST(MouseDriver, ResetAnswers) {
  // The reset puts the pointer in the middle, at the start of a cell: 640 / 2 = 320 across, and
  // for 25 rows 200 / 2 = 100, which goes down to 96, the start of the cell. With 50 rows, 400 / 2
  // = 200 is already such a start.
  const MouseAnswer cases[] = {
      {true, 25, 0xFFFF, 2, 320, 96},
      {true, 50, 0xFFFF, 2, 320, 200},
      {false, 25, 0x0000, 0, 0x1111, 0x2222}, // no driver: registers stay
  };
  for (const MouseAnswer& c : cases) {
    platform::reset_machine(machine(Adapter::vga, c.installed, c.rows));
    const Registers reset = call(0x33, 0x0000);
    EXPECT_EQ(reset.ax.x, c.reset_ax);
    EXPECT_EQ(reset.bx.x, c.reset_bx);
    // The markers in CX and DX show the missing driver: they come back unchanged, where a driver
    // would have written the position.
    const Registers state = call(0x33, 0x0003, 0, 0x1111, 0x2222);
    EXPECT_EQ(state.cx.x, c.x);
    EXPECT_EQ(state.dx.x, c.y);
  }
}

struct Position {
  std::uint16_t x, y;
};

Position mouse_position() {
  const Registers r = call(0x33, 0x0003);
  return {r.cx.x, r.dx.x};
}

TEST(MouseDriver, PixelArithmeticAndCells) {
  std::vector<Position> seen;
  const auto result = scripted::run(
      [&] {
        call(0x33, 0x0000);
        // Cells are 8 pixels wide and high, counted from 1 in the script. Pixel (319, 103) reads
        // back as (312, 96), the first pixel of its cell.
        call(0x33, 0x0004, 0, 40 * 8 - 1, 13 * 8 - 1); // the last pixel of cell (40, 13)
        seen.push_back(mouse_position());
        for (int step = 0; step < 4; ++step) {
          platform::key_pressed(); // takes one mouse step
          seen.push_back(mouse_position());
        }
        call(0x33, 0x0004, 0, 5000, 5000); // clipped to the screen
        seen.push_back(mouse_position());
      },
      Script().pointer(40, 12).pointer(42, 15).pointer(1, 15).pointer(200, 100));
  // The program takes exactly the four scripted steps, so it must end by itself and not because
  // input was missing.
  EXPECT_FALSE(result.script_ran_out) << scripted::describe(result);
  // The script's cells become (column - 1) * 8 and (row - 1) * 8: (42, 15) is (328, 112). Cell
  // (200, 100) lies outside and is held at the last cell, (632, 192), as is the pixel position
  // 5000 set afterwards.
  const Position expected[] = {{312, 96}, {312, 88}, {328, 112}, {0, 112}, {632, 192}, {632, 192}};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].x, expected[i].x) << i;
    EXPECT_EQ(seen[i].y, expected[i].y) << i;
  }
}

TEST(MouseDriver, PressCountersPerButton) {
  // The answer of function 5: buttons held now, presses of one button since it was last asked
  // about, and where its last press took place.
  struct Press {
    std::uint16_t state, count, x, y;
  };
  std::vector<Press> seen;
  const auto query = [&](std::uint16_t button) {
    const Registers r = call(0x33, 0x0005, button);
    seen.push_back({r.ax.x, r.bx.x, r.cx.x, r.dx.x});
  };
  scripted::run(
      [&] {
        call(0x33, 0x0000);
        // Takes all five steps before any query, so the counts have to add up inside the driver
        // and not depend on being polled in between.
        for (int step = 0; step < 5; ++step) platform::key_pressed();
        query(0); // two left presses, the last at the moved position
        query(0); // counted again from zero
        query(1); // the right press is still counted
        query(1);
      },
      Script().press(1).release().pointer(42, 14, 1).press(3).release());
  // The move to (42, 14) with the left button down is the second left press, at 41 * 8 = 328 and
  // 13 * 8 = 104. Button state 3 then adds only the right press, since left was already held. A
  // query clears the count but keeps the position.
  const Press expected[] = {{0, 2, 328, 104}, {0, 0, 328, 104}, {0, 1, 328, 104}, {0, 0, 328, 104}};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].state, expected[i].state) << i;
    EXPECT_EQ(seen[i].count, expected[i].count) << i;
    EXPECT_EQ(seen[i].x, expected[i].x) << i;
    EXPECT_EQ(seen[i].y, expected[i].y) << i;
  }
}

TEST(MouseDriver, TheWheelCountsNotchesInBH) {
  std::vector<std::uint16_t> bx;
  scripted::run(
      [&] {
        call(0x33, 0x0000);
        for (int step = 0; step < 4; ++step) platform::key_pressed();
        bx.push_back(call(0x33, 0x0003).bx.x); // two up, one down, the left button held
        bx.push_back(call(0x33, 0x0003).bx.x); // counted again from zero
      },
      Script().wheel_up().press(1).wheel_up().wheel_down());
  // Up counts as negative: two up and one down make -1, which is FF in BH. BL is still 1 for the
  // held left button, and the second read shows BH cleared.
  EXPECT_EQ(bx, (std::vector<std::uint16_t>{0xFF01, 0x0001}));
}

TEST(MouseDriver, ButtonStateAndNoMouseMachine) {
  std::vector<std::uint16_t> buttons;
  scripted::run(
      [&] {
        for (int step = 0; step < 3; ++step) {
          platform::key_pressed();
          buttons.push_back(call(0x33, 0x0003).bx.x);
        }
      },
      Script().press(1).press(3).release());
  // The values are a bit mask: 1 is left, and 3 is left and right together.
  EXPECT_EQ(buttons, (std::vector<std::uint16_t>{1, 3, 0}));

  // Without a mouse, mouse steps are taken but move nothing.
  const auto result = scripted::run(
      [] {
        platform::key_pressed();
        // BX keeps its marker because no driver answers, although the scripted step has been
        // taken.
        EXPECT_EQ(call(0x33, 0x0003, 0x7777).bx.x, 0x7777);
      },
      Script().click(), machine(Adapter::vga, false));
  // A click is two steps, press and release. The single poll takes one of them, hence one
  // snapshot.
  EXPECT_EQ(result.snapshots.size(), 1u);
}

TEST(Keyboard, ExtendedKeysComeAsZeroThenScan) {
  std::vector<int> read;
  const auto result = scripted::run(
      [&] {
        EXPECT_TRUE(platform::key_pressed());
        // Five reads for four keys, because F1 is delivered in two parts, 0 and then its scan code
        // 0x3B.
        for (int i = 0; i < 5; ++i) {
          read.push_back(platform::read_key());
          if (i == 0) {
            EXPECT_TRUE(platform::key_pressed()); // the scan code is still owed
          }
        }
        // Ends the program before it asks for more input than the script holds.
        platform::exit_program(0);
      },
      Script().ext(scripted::scan_f1).key('a').enter().esc());
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(read, (std::vector<int>{0, 0x3B, 'a', 13, 27}));
}

TEST(Keyboard, KeyPressedPollsWithVirtualTime) {
  const auto result = scripted::run(
      [] {
        int polls = 0;
        while (!platform::key_pressed()) ++polls;
        EXPECT_GT(polls, 0);
        EXPECT_EQ(platform::read_key(), 'x');
        // Polling moves the virtual clock up to the moment the key is due but not past it, so the
        // time is exactly the scripted wait.
        EXPECT_EQ(host::now_ms(), 1000u);
      },
      Script().wait(1000).key('x'));
  EXPECT_FALSE(result.script_ran_out);
  EXPECT_EQ(result.elapsed_ms, 1000u);
}

TEST(Speaker, TonesAreLoggedWithStartAndLength) {
  const auto result = scripted::run([] {
    platform::sound(440);
    platform::delay(300);
    platform::sound(880); // a new tone ends the one before
    platform::delay(200);
    platform::no_sound();
    platform::delay(50);
    platform::sound(100); // still sounding when the program ends
    platform::delay(10);
  });
  ASSERT_EQ(result.tones.size(), 3u);
  // Start, frequency and length. The third tone starts at 300 + 200 + 50 = 550, as the silent
  // delay counts too, and is closed with 10 ms when the program ends.
  const scripted::Tone expected[] = {{0, 440, 300}, {300, 880, 200}, {550, 100, 10}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(result.tones[i].start_ms, expected[i].start_ms) << i;
    EXPECT_EQ(result.tones[i].hertz, expected[i].hertz) << i;
    EXPECT_EQ(result.tones[i].length_ms, expected[i].length_ms) << i;
  }
  EXPECT_EQ(result.elapsed_ms, 560u);
}

TEST(Harness, ProgramEndsAndErrorReports) {
  // -1 stands for a program that returned without calling exit_program, which keeps it apart from
  // an exit code of 0.
  EXPECT_EQ(scripted::run([] {}).exit_code, -1);
  EXPECT_EQ(scripted::run([] { platform::exit_program(7); }).exit_code, 7);

  const auto failed = scripted::run([] {
    platform::sound(500);
    platform::run_time_error(103);
  });
  EXPECT_EQ(failed.exit_code, 103);
  // Only the beginning is compared, since the line number that follows moves with every edit of
  // this file.
  EXPECT_TRUE(
      failed.error_report.starts_with("Runtime error 103 at tests/platform_machine_test.cpp:"))
      << failed.error_report;
  EXPECT_TRUE(failed.error_report.ends_with(".")) << failed.error_report;
  ASSERT_EQ(failed.tones.size(), 1u);
  EXPECT_EQ(failed.tones[0].length_ms, 0u); // the host was restored: the speaker is silent

  // An exception of the program's own does not stop the program's end.
  const auto caught = scripted::run([] {
    try {
      // The handler below must not turn this into its own exit: if it did, the code would be 5.
      platform::exit_program(4);
    } catch (const std::exception&) {
      platform::exit_program(5);
    }
  });
  EXPECT_EQ(caught.exit_code, 4);
}

TEST(Harness, SnapshotBeforeEachStep) {
  const auto result = scripted::run(
      [] {
        platform::console::write("1");
        platform::read_key();
        platform::console::write("2");
        platform::read_key();
        platform::console::write("3");
      },
      Script().key('a').key('b'));
  // One snapshot per step, taken just before the program receives it. "3" is written after the
  // last key and so appears only on the final screen.
  ASSERT_EQ(result.snapshots.size(), 2u);
  EXPECT_EQ(result.snapshots[0].text(1, 1, 3), "1  ");
  EXPECT_EQ(result.snapshots[1].text(1, 1, 3), "12 ");
  EXPECT_EQ(result.final_screen.text(1, 1, 3), "123");
  // The snapshot counts cursor columns from zero, so 2 is the place after "12", whereas text()
  // counts rows and columns from one.
  EXPECT_EQ(result.snapshots[1].cursor_column, 2);
}

TEST(Harness, ScriptRunningOutShowsTheLastScreen) {
  const auto waiting = scripted::run(
      [] {
        platform::console::write("Name? ");
        platform::read_key();
        platform::console::write("Waiting");
        // No step is left, so the program is stopped in this call. The exit below is never reached
        // and the exit code stays -1.
        platform::read_key();
        platform::exit_program(0);
      },
      Script().key('x'));
  EXPECT_TRUE(waiting.script_ran_out);
  EXPECT_EQ(waiting.exit_code, -1);
  EXPECT_EQ(waiting.final_screen.text(1, 1, 13), "Name? Waiting");
  const std::string text = scripted::describe(waiting);
  EXPECT_NE(text.find("ran out"), std::string::npos) << text;
  // The line break directly after the text shows that the blanks up to column 80 are cut from the
  // description.
  EXPECT_NE(text.find("Name? Waiting\n"), std::string::npos) << text;

  // A program that only polls also ends once the script is done.
  const auto polling = scripted::run([] {
    // The loop has no exit of its own; only the harness, stopping it from within key_pressed, lets
    // this test end.
    for (;;) platform::key_pressed();
  });
  EXPECT_TRUE(polling.script_ran_out);
}

TEST(Harness, ClickEndsDuringADelayButKeysWait) {
  // Starts at a value that the button state is not expected to have, so the check cannot pass
  // without the assignment.
  std::uint16_t buttons_after_delay = 0xFF;
  int key = 0;
  const auto result = scripted::run(
      [&] {
        platform::key_pressed(); // the press
        // Mouse steps go on during a delay as they would on real hardware, while a key waits until
        // the program asks for it.
        platform::delay(200);    // the release comes in meanwhile; the key does not
        buttons_after_delay = call(0x33, 0x0003).bx.x;
        platform::console::write("after");
        key = platform::read_key();
      },
      Script().click().key('k'));
  EXPECT_EQ(buttons_after_delay, 0);
  EXPECT_EQ(key, 'k');
  // One each for the press, the release and the key.
  ASSERT_EQ(result.snapshots.size(), 3u);
  // The key's snapshot already shows the text written after the delay; had the delay taken the
  // key, the screen would still have been empty.
  EXPECT_EQ(result.snapshots[2].text(1, 1, 5), "after");
}

} // namespace
