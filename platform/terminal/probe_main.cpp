// terminal-probe: a check of the terminal backend through the virtual PC, as
// the programs use it (not installed).
//
//   terminal-probe              shows the 256 glyphs in several attributes
//                               and a colour chart, and for every key read
//                               (platform::read_key) and every change of the
//                               mouse driver's state (INT 33h) what arrived,
//                               with the BIOS cursor after the key's line in
//                               turn as underline, half block and hidden;
//                               Ctrl-X ends it.
//   terminal-probe tones LIST   plays LIST, "hertz:milliseconds,..." (hertz 0
//                               is a pause), through the speaker, then prints
//                               how long the longest tone call took.
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::uint16_t video = 0xB800;
constexpr int glyph_attributes[] = {0x07, 0x1F, 0xCE};
constexpr int chart_column = 52;
constexpr int key_row = 17, mouse_row = 18;
constexpr std::uint8_t ctrl_x = 24;

void put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  const auto offset = static_cast<std::uint16_t>((row * 80 + column) * 2);
  platform::poke(video, offset, character);
  platform::poke(video, static_cast<std::uint16_t>(offset + 1), attribute);
}

// Writes text at a row, blanking the rest of the line.
void write_line(int row, std::string_view text) {
  for (int column = 0; column < 80; ++column) {
    const auto i = static_cast<std::size_t>(column);
    put(row, column, static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '), 0x07);
  }
}

std::string hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Rows 1-16: the glyphs 00h-FFh, sixteen to a row, once in each of the
// attributes; beside them every foreground (column) on every background
// (row), plain and then blinking.
void draw_charts() {
  for (int code = 0; code < 256; ++code) {
    for (int block = 0; block < 3; ++block)
      put(code / 16, block * 17 + code % 16, static_cast<std::uint8_t>(code),
          static_cast<std::uint8_t>(glyph_attributes[block]));
  }
  for (int row = 0; row < 16; ++row) {
    for (int fg = 0; fg < 16; ++fg) {
      const int attribute = (row % 8) << 4 | fg | (row >= 8 ? 0x80 : 0);
      put(row, chart_column + fg, static_cast<std::uint8_t>("0123456789ABCDEF"[fg]),
          static_cast<std::uint8_t>(attribute));
    }
  }
  write_line(key_row, "Key 0:");
  write_line(mouse_row, "Mouse 0:");
  write_line(20, "Glyphs in attributes 07h, 1Fh, CEh; colours: background by row, blinking below.");
  write_line(22, "Probe pid " + std::to_string(getpid()) + ". Ctrl-X ends.");
}

// Puts the BIOS cursor after the text of the key's line, shaped by the
// number of keys read: underline, half block, hidden.
void place_cursor(int column, long keys) {
  static constexpr std::uint16_t shapes[] = {0x0607, 0x0407, 0x2000};
  platform::Registers r;
  r.ax.x = 0x0100;
  r.cx.x = shapes[keys % 3];
  platform::intr(0x10, r);
  r.ax.x = 0x0200;
  r.bx.x = 0;
  r.dx.x = static_cast<std::uint16_t>(key_row << 8 | column);
  platform::intr(0x10, r);
}

struct MouseSeen {
  int column = -1, row = -1, buttons = -1;
  long left_presses = 0, right_presses = 0;
  bool operator==(const MouseSeen&) const = default;
};

MouseSeen mouse_state(const MouseSeen& before) {
  platform::Registers r;
  r.ax.x = 3;
  platform::intr(0x33, r);
  MouseSeen now = before;
  now.buttons = r.bx.low();
  now.column = r.cx.x / 8;
  now.row = r.dx.x / 8;
  for (int button = 0; button < 2; ++button) {
    platform::Registers p;
    p.ax.x = 5;
    p.bx.x = static_cast<std::uint16_t>(button);
    platform::intr(0x33, p);
    (button == 0 ? now.left_presses : now.right_presses) += p.bx.x;
  }
  return now;
}

void probe() {
  draw_charts();
  platform::Registers reset;
  platform::intr(0x33, reset);
  long keys = 0, mouse_changes = 0;
  place_cursor(6, keys);
  MouseSeen mouse;
  // The mouse is looked at before each wait for a key, which ends at any
  // input.
  for (;;) {
    const MouseSeen now = mouse_state(mouse);
    if (now != mouse) {
      mouse = now;
      write_line(mouse_row, "Mouse " + std::to_string(++mouse_changes) + ": column " +
                                std::to_string(mouse.column) + " row " + std::to_string(mouse.row) +
                                " buttons " + std::to_string(mouse.buttons) + " presses " +
                                std::to_string(mouse.left_presses) + " " +
                                std::to_string(mouse.right_presses));
    }
    if (!platform::key_pressed()) continue;
    const std::uint8_t c = platform::read_key();
    if (c == ctrl_x) return;
    std::string code = hex(c);
    if (c == 0) code += " " + hex(platform::read_key());
    const std::string line = "Key " + std::to_string(++keys) + ": " + code;
    write_line(key_row, line);
    place_cursor(static_cast<int>(line.size()), keys);
  }
}

int play_tones(std::string_view list) {
  std::uint64_t longest = 0;
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string item(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
    int hertz = 0, milliseconds = 0;
    if (std::sscanf(item.c_str(), "%d:%d", &hertz, &milliseconds) != 2) return 2;
    const std::uint64_t before = host::now_ms();
    platform::sound(hertz);
    longest = std::max(longest, host::now_ms() - before);
    platform::delay(milliseconds);
  }
  platform::no_sound();
  host::restore();
  host::write_standard_output("longest tone call " + std::to_string(longest) + " ms\n");
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  platform::reset_machine();
  if (argc == 3 && std::string_view(argv[1]) == "tones")
    host::leave(play_tones(argv[2])); // the terminal is restored, the figure printed
  if (argc != 1) {
    std::fputs("usage: terminal-probe [tones HERTZ:MS,...]\n", stderr);
    return 2;
  }
  probe();
  platform::exit_program(0);
}
