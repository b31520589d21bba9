// The console of the run time. Its cursor is the BIOS cursor and its cells
// are those of video memory, so console output and direct screen writes meet
// on the same screen, as they do on DOS.
#include "platform/console.h"

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/stop_signals.h"

#include <algorithm>
#include <string>

namespace platform::console {

namespace {

// The beep of byte 7.
constexpr int beep_hertz = 800;
constexpr int beep_ms = 100;
constexpr int longest_line = 255;

struct Console {
  int left = 1, top = 1, right = 80, bottom = 25; // 1-based screen cells, included
  std::uint8_t text_attr = 0x07;
  bool to_standard_output = false;
};

Console con;

struct Cursor {
  int column = 1, row = 1; // 1-based screen position
};

std::uint16_t video_segment() {
  Registers r;
  r.ax.x = 0x0F00;
  intr(0x10, r);
  return r.ax.low() == 7 ? 0xB000 : 0xB800;
}

Cursor get_cursor() {
  Registers r;
  r.ax.x = 0x0300;
  intr(0x10, r);
  return {r.dx.low() + 1, r.dx.high() + 1};
}

void set_cursor(Cursor c) {
  Registers r;
  r.ax.x = 0x0200;
  r.dx.set_high(static_cast<std::uint8_t>(c.row - 1));
  r.dx.set_low(static_cast<std::uint8_t>(c.column - 1));
  intr(0x10, r);
}

std::uint16_t cell_offset(int column, int row) {
  return static_cast<std::uint16_t>((row - 1) * 160 + (column - 1) * 2);
}

void put_cell(std::uint16_t segment, Cursor at, std::uint8_t character) {
  poke_word(segment, cell_offset(at.column, at.row),
            static_cast<std::uint16_t>(character | con.text_attr << 8));
}

void blank_row(std::uint16_t segment, int row) {
  for (int column = con.left; column <= con.right; ++column) put_cell(segment, {column, row}, ' ');
}

void scroll_window_up(std::uint16_t segment) {
  for (int row = con.top; row < con.bottom; ++row) {
    for (int column = con.left; column <= con.right; ++column)
      poke_word(segment, cell_offset(column, row),
                peek_word(segment, cell_offset(column, row + 1)));
  }
  blank_row(segment, con.bottom);
}

void beep() {
  sound(beep_hertz);
  delay(beep_ms);
  no_sound();
}

void write_to_screen(std::string_view text) {
  const std::uint16_t segment = video_segment();
  Cursor c = get_cursor();
  for (const char byte : text) {
    switch (byte) {
    case 7:
      set_cursor(c);
      beep();
      break;
    case 8:
      if (c.column > con.left) --c.column;
      break;
    case 10: ++c.row; break;
    case 13: c.column = con.left; break;
    default:
      put_cell(segment, c, static_cast<std::uint8_t>(byte));
      ++c.column;
      break;
    }
    if (c.column > con.right) {
      c.column = con.left;
      ++c.row;
    }
    if (c.row > con.bottom) {
      scroll_window_up(segment);
      c.row = con.bottom;
    }
  }
  set_cursor(c);
}

// Standard output is usually a terminal: the console's own line ends and
// echo controls are the only control bytes that reach it. It is written in
// blocks; a failure is reported at the write that filled the block, or at the
// last write when the buffer is written out before a read waits for input or
// at the program's end.
struct StandardOutput {
  static constexpr std::size_t block = 16 * 1024;
  std::string buffer;
  Location last_write_at;
};

StandardOutput standard_output;

void send_to_standard_output(std::string_view bytes, Location at) {
  standard_output.buffer += bytes;
  standard_output.last_write_at = at;
  if (standard_output.buffer.size() >= StandardOutput::block) flush(at);
}

// Takes back the last echoed character, also across a wrap to the line above.
void erase_last(Location at) {
  if (con.to_standard_output) {
    send_to_standard_output("\b \b", at);
    return;
  }
  Cursor c = get_cursor();
  if (c.column > con.left) {
    --c.column;
  } else if (c.row > con.top) {
    --c.row;
    c.column = con.right;
  }
  put_cell(video_segment(), c, ' ');
  set_cursor(c);
}

} // namespace

void window(int left, int top, int right, int bottom) {
  bottom = std::min(bottom, machine_config().screen_rows);
  if (left < 1 || top < 1 || right > 80 || left > right || top > bottom) return;
  con.left = left;
  con.top = top;
  con.right = right;
  con.bottom = bottom;
  set_cursor({left, top});
}

void text_color(int colour) {
  con.text_attr = static_cast<std::uint8_t>((con.text_attr & 0x70) | (colour & 0x8F));
}

void text_background(int colour) {
  con.text_attr = static_cast<std::uint8_t>((con.text_attr & 0x8F) | ((colour & 7) << 4));
}

void clear_window() {
  const std::uint16_t segment = video_segment();
  for (int row = con.top; row <= con.bottom; ++row) blank_row(segment, row);
  set_cursor({con.left, con.top});
}

int where_x() {
  return get_cursor().column - con.left + 1;
}

int where_y() {
  return get_cursor().row - con.top + 1;
}

int window_bottom() {
  return con.bottom;
}

void write(std::string_view text, Location at) {
  if (con.to_standard_output) {
    append_glyphs_utf8(standard_output.buffer, text);
    send_to_standard_output({}, at);
  } else {
    write_to_screen(text);
  }
}

void write_line(std::string_view text, Location at) {
  if (con.to_standard_output) {
    append_glyphs_utf8(standard_output.buffer, text);
    send_to_standard_output("\n", at);
  } else {
    write_to_screen(text);
    write_to_screen("\r\n");
  }
}

int read_line(char* field, int max, Location at) {
  flush(at); // the prompt is seen before the program waits
  std::string line;
  for (;;) {
    const std::uint8_t key = read_key();
    if (key == 0) {
      read_key(); // an extended key: not part of a line
    } else if (key == 13) {
      break;
    } else if (key == 8 || key == 27) { // Backspace erases a character, Esc the line
      do {
        if (line.empty()) break;
        line.pop_back();
        erase_last(at);
      } while (key == 27);
    } else if (key >= 32 && key != 127 && line.size() < longest_line) {
      line += static_cast<char>(key);
      write(line.substr(line.size() - 1), at);
    }
  }
  write_line({}, at);
  const int length = std::min(static_cast<int>(line.size()), std::max(max, 0));
  line.copy(field, static_cast<std::size_t>(length));
  return length;
}

void use_standard_output() {
  con.to_standard_output = true;
}

void flush(Location at) {
  if (!write_out_standard_output()) run_time_error(io_disk_write_error, at);
}

} // namespace platform::console

namespace platform {

// Once a stop is asked for, standard output that cannot take the lines (the
// reader of a pipe has gone: SIGPIPE) is no error.
bool write_out_standard_output() {
  std::string& buffer = console::standard_output.buffer;
  const bool written = buffer.empty() || host::write_standard_output(buffer) || stop_requested();
  buffer.clear();
  return written;
}

void write_out_standard_output_or_fail() {
  if (!write_out_standard_output())
    run_time_error(io_disk_write_error, console::standard_output.last_write_at);
}

void reset_console() {
  console::standard_output.buffer.clear();
  console::con = {};
  console::con.bottom = machine_config().screen_rows;
}

} // namespace platform
