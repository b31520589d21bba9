/*
 * Turns text, frames and blank areas into 16-bit character/attribute words, which put_text alone
 * stores in video memory. detect_video sets the two values shared by all drawing: the segment
 * written to and whether each store waits for a retrace, so it belongs before the first drawing
 * call. The other drawing functions work out positions, colours and strings and hand them down to
 * put_text. Computed coordinates are cut to 8 bits on the way, so values out of range wrap around
 * and are not rejected.
 */
#include "screen/video.h"

#include "platform/pc.h"

#include <algorithm>
#include <cstdlib>

namespace screen {

namespace {

constexpr std::uint16_t mono_segment = 0xB000;
constexpr std::uint16_t colour_segment = 0xB800;
constexpr std::uint16_t cga_status_port = 0x3DA;
constexpr std::uint8_t vertical_retrace = 0x08;
constexpr std::uint8_t horizontal_retrace = 0x01;
constexpr int row_width = 80;

std::uint16_t base = colour_segment;
bool snow = false;

struct FrameChars {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// The codes are the box-drawing characters of code page 437. A style outside 0-4 serves as all six
// characters, so style 42 draws the whole frame in asterisks.
FrameChars frame_chars(BorderStyle style) {
  switch (style) {
  case 0: return {' ', ' ', ' ', ' ', ' ', ' '};
  case 1: return {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
  case 2: return {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
  case 3: return {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'};
  case 4: return {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'};
  default: {
    const char c = static_cast<char>(style);
    return {c, c, c, c, c, c};
  }
  }
}

// Styles 3 and 4 follow their horizontal edges, single and double. Styles 6 to 9 also give lines
// here, whereas frame_chars takes those values as characters.
char line_char(BorderStyle style) {
  switch (style) {
  case 0: return ' ';
  case 1:
  case 3:
  case 6:
  case 8: return '\xC4';
  case 2:
  case 4:
  case 7:
  case 9: return '\xCD';
  default: return static_cast<char>(style);
  }
}

// Keeps the low byte: 256 becomes 0 and -1 becomes 255.
std::uint8_t low8(int value) {
  return static_cast<std::uint8_t>(value);
}

} // namespace

std::uint16_t video_base() {
  return base;
}
bool snow_check() {
  return snow;
}

std::uint8_t video_mode() {
  platform::Registers regs;
  regs.ax.set_high(0x0F);
  platform::intr(0x10, regs);
  return regs.ax.low();
}

bool is_ega_or_vga() {
  platform::Registers save_state; // size of the video state buffer (VGA)
  save_state.ax.x = 0x1C00;
  save_state.cx.x = 0x0007;
  platform::intr(0x10, save_state);
  // AL went in as 00h; a BIOS that supports the call hands the function number back in it.
  if (save_state.ax.low() == 0x1C) return true;

  platform::Registers access; // video-memory access switch (VGA)
  access.ax.x = 0x1200;
  access.bx.set_low(0x32);
  platform::intr(0x10, access);
  if (access.ax.low() == 0x12) return true;

  platform::Registers info; // EGA information: CX stays FFFFh without an EGA
  info.ax.set_high(0x12);
  info.bx.set_low(0x10);
  info.cx.x = 0xFFFF;
  platform::intr(0x10, info);
  return info.cx.x != 0xFFFF;
}

void detect_video() {
  if (video_mode() == 7) {
    base = mono_segment;
    // wait_for_retrace polls the colour adapter's status port, so the monochrome path must not
    // enter it.
    snow = false;
  } else {
    base = colour_segment;
    snow = !is_ega_or_vga();
  }
}

void wait_for_retrace() {
  for (;;) {
    const std::uint8_t status = platform::port_in(cga_status_port);
    // Tested before the horizontal bit because that bit is also set during a vertical retrace,
    // when access is allowed at once.
    if (status & vertical_retrace) return;
    if (!(status & horizontal_retrace)) break;
    platform::port_in(cga_status_port); // a retrace under way is let pass
  }
  // The loop above ends with the display active, so this catches the very start of a retrace and
  // leaves its full length for the access.
  while (!(platform::port_in(cga_status_port) & horizontal_retrace)) {
  }
}

std::uint8_t compose_attr(std::uint8_t fg, std::uint8_t bg) {
  // White 15 on blue 1 gives 1Fh. A foreground above 15 would spill into the background bits.
  return low8(fg | (bg << 4));
}

Str<255> repeat_char(std::uint8_t count, char ch) {
  return repeated(ch, count <= row_width ? count : 1);
}

std::uint16_t cell_offset(std::uint8_t column, std::uint8_t row) {
  // Row 2, column 1 gives 160, and row 25, column 80 gives 24 * 160 + 158 = 3998.
  return static_cast<std::uint16_t>((row - 1) * 160 + (column - 1) * 2);
}

void put_text(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::string_view text) {
  std::uint16_t offset = cell_offset(column, row);
  for (const char c : text) {
    // The character passes through an unsigned byte so that codes above 127 are not sign-extended
    // over the attribute. 'A' (41h) with attribute 1Fh becomes 1F41h.
    const auto cell = static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) | (attr << 8));
    if (snow) {
      // An interrupt between the wait and the store could use up the short retrace. Interrupts
      // come back on after each cell, so a long text does not hold them off throughout.
      platform::disable_interrupts();
      wait_for_retrace();
      platform::poke_word(base, offset, cell);
      platform::enable_interrupts();
    } else {
      platform::poke_word(base, offset, cell);
    }
    offset = static_cast<std::uint16_t>(offset + 2);
  }
}

void write_at(std::uint8_t column, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
              std::string_view text) {
  put_text(column, row, compose_attr(fg, bg), copy(text, 1, row_width));
}

// A 10-character text starts at column 40 - 5 = 35, and so does an 11-character one.
void write_centred(std::uint8_t row, std::uint8_t fg, std::uint8_t bg, std::string_view text) {
  text = copy(text, 1, row_width);
  // A full 80-character text would start at column 0, outside the row.
  const int start = std::max(1, 40 - static_cast<int>(text.size()) / 2);
  write_at(low8(start), row, fg, bg, text);
}

void write_between(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t fg,
                   std::uint8_t bg, std::string_view text) {
  text = copy(text, 1, row_width);
  const int width = right - left + 1;
  const int length = static_cast<int>(text.size());
  // Between columns 10 and 19 a 5-character text starts at 10 + 5 / 2 = 12, leaving two blanks
  // before it and three after.
  const int start = length >= width ? left : left + (width - length) / 2;
  write_at(low8(start), row, fg, bg, text);
}

void clear_area(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                std::uint8_t fg, std::uint8_t bg) {
  // Cut before the length is computed, because repeat_char turns a count above 80 into a single
  // character.
  right = std::min<std::int16_t>(right, row_width);
  const Str<255> blanks = repeat_char(low8(right - left + 1), ' ');
  for (int row = top; row <= bottom; ++row)
    put_text(low8(left), low8(row), compose_attr(fg, bg), blanks);
}

void draw_box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
              std::uint8_t fg, std::uint8_t bg, BorderStyle style) {
  const FrameChars f = frame_chars(style);
  const std::uint8_t attr = compose_attr(fg, bg);
  // The corners are left out: columns 1 and 80 need 78 characters, and adjacent sides give an
  // empty run.
  const Str<255> run = repeat_char(low8(right - left - 1), f.horizontal);
  const auto put = [attr](int column, int row, std::string_view text) {
    put_text(low8(column), low8(row), attr, text);
  };
  // Each frame character is passed as a view of length 1, since the fields of f have no
  // terminator.
  put(left, top, {&f.top_left, 1});
  put(left + 1, top, run);
  put(right, top, {&f.top_right, 1});
  for (int row = top + 1; row <= bottom - 1; ++row) {
    put(left, row, {&f.vertical, 1});
    put(right, row, {&f.vertical, 1});
  }
  put(left, bottom, {&f.bottom_left, 1});
  put(left + 1, bottom, run);
  put(right, bottom, {&f.bottom_right, 1});
}

void draw_filled_box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                     std::uint8_t fg, std::uint8_t bg, BorderStyle style) {
  draw_box(left, top, right, bottom, fg, bg, style);
  clear_area(static_cast<std::int16_t>(left + 1), static_cast<std::int16_t>(top + 1),
             static_cast<std::int16_t>(right - 1), static_cast<std::int16_t>(bottom - 1), fg, bg);
}

void draw_hline(std::uint8_t first, std::uint8_t second, std::uint8_t row, std::uint8_t fg,
                std::uint8_t bg, BorderStyle style) {
  const int length = std::abs(second - first) + 1;
  put_text(std::min(first, second), row, compose_attr(fg, bg),
           repeat_char(low8(length), line_char(style)));
}

void screen_init() {
  detect_video();
}

} // namespace screen
