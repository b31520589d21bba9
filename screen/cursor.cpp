/*
 * Drives the text cursor through the video BIOS (INT 10h) and copies screen cells to and from
 * video memory. Reading or placing the cursor first asks the BIOS for the active page, while the
 * shape calls pass only scan lines. The insert and overwrite shapes depend on whether the video
 * segment is the monochrome one. The row count and shadow attribute are module state set by
 * cursor_init, so that call must come before a caller relies on the screen's real height.
 */
#include "screen/cursor.h"

#include "platform/console.h"
#include "platform/pc.h"

namespace screen {

namespace {

constexpr std::uint16_t mono_segment = 0xB000;

std::uint8_t rows = 25;
std::uint8_t shadow = 8;

std::uint8_t active_page() {
  platform::Registers regs;
  regs.ax.set_high(0x0F);
  platform::intr(0x10, regs);
  return regs.bx.high();
}

bool monochrome() {
  return video_base() == mono_segment;
}

// A cell is two bytes, so the offset steps by 2; it wraps within 16 bits, from FFFEh to 0.
std::uint16_t next(std::uint16_t offset) {
  return static_cast<std::uint16_t>(offset + 2);
}

} // namespace

std::uint8_t screen_rows() {
  return rows;
}
std::uint8_t shadow_attr() {
  return shadow;
}

void find_cursor(std::uint8_t& column, std::uint8_t& row, std::uint8_t& start_line,
                 std::uint8_t& end_line) {
  platform::Registers regs;
  regs.ax.set_high(0x03);
  regs.bx.set_high(active_page());
  platform::intr(0x10, regs);
  // The BIOS counts from 0: DL 79 and DH 24 become column 80, row 25. place_cursor subtracts the
  // same 1.
  column = static_cast<std::uint8_t>(regs.dx.low() + 1);
  row = static_cast<std::uint8_t>(regs.dx.high() + 1);
  start_line = regs.cx.high() & 0x0F;
  end_line = regs.cx.low() & 0x0F;
}

void place_cursor(std::int16_t column, std::int16_t row) {
  platform::Registers regs;
  regs.ax.set_high(0x02);
  regs.bx.set_high(active_page());
  regs.dx.set_high(static_cast<std::uint8_t>(row - 1));
  regs.dx.set_low(static_cast<std::uint8_t>(column - 1));
  platform::intr(0x10, regs);
}

void set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line) {
  platform::Registers regs;
  regs.ax.set_high(0x01);
  regs.cx.set_high(start_line);
  regs.cx.set_low(end_line);
  platform::intr(0x10, regs);
}

void set_half_cursor() {
  if (monochrome())
    set_cursor_shape(8, 13);
  else
    set_cursor_shape(4, 7);
}

void set_line_cursor() {
  if (monochrome())
    set_cursor_shape(12, 13);
  else
    set_cursor_shape(6, 7);
}

void hide_cursor() {
  set_cursor_shape(14, 0);
}

void copy_from_video(VideoAddress source, std::uint16_t* destination, std::uint16_t count) {
  std::uint16_t offset = source.offset;
  for (std::uint16_t i = 0; i < count; ++i, offset = next(offset)) {
    if (snow_check()) {
      platform::disable_interrupts();
      // Interrupts are already off here, so no handler can run between the retrace and the access
      // and push the access out of it.
      wait_for_retrace();
      const std::uint16_t cell = platform::peek_word(source.segment, offset);
      platform::enable_interrupts();
      destination[i] = cell;
    } else {
      destination[i] = platform::peek_word(source.segment, offset);
    }
  }
}

void copy_to_video(const std::uint16_t* source, VideoAddress destination, std::uint16_t count) {
  std::uint16_t offset = destination.offset;
  for (std::uint16_t i = 0; i < count; ++i, offset = next(offset)) {
    // Fetched before the wait, so that only the write to video memory has to fit in the retrace.
    const std::uint16_t cell = source[i];
    if (snow_check()) {
      platform::disable_interrupts();
      wait_for_retrace();
      platform::poke_word(destination.segment, offset, cell);
      platform::enable_interrupts();
    } else {
      platform::poke_word(destination.segment, offset, cell);
    }
  }
}

void cursor_init() {
  rows = static_cast<std::uint8_t>(platform::console::window_bottom());
  shadow = 8;
}

} // namespace screen
