// The virtual PC's hardware and BIOS: video memory, the video BIOS, the mouse
// driver, the keyboard buffer, the speaker and the exit path.
#include "platform/machine.h"

#include "platform/host.h"
#include "platform/host_events.h"
#include "platform/internal.h"
#include "platform/pc.h"
#include "platform/text_file.h"

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

namespace platform {

namespace {

constexpr int columns = 80;
constexpr int pixels_per_cell = 8;
constexpr int screen_width_pixels = columns * pixels_per_cell;
// How long key_pressed() waits for host input before it answers "no key",
// where time must go on meanwhile (host::wait_input_polling). Input ends the
// wait at once.
constexpr int key_poll_ms = 50;
constexpr int mouse_buttons = 3;

using Segment = std::array<std::uint8_t, 0x10000>;

struct Mouse {
  int x = 0, y = 0; // virtual pixels
  std::uint8_t buttons = 0;
  std::array<std::uint16_t, mouse_buttons> presses{};
  std::array<int, mouse_buttons> press_x{}, press_y{};
  int wheel = 0; // notches turned since the last position query, negative up
};

struct Machine {
  MachineConfig config;
  Segment vectors{}, mono{}, colour{};
  std::array<std::uint16_t, 8> cursor_position{}; // per display page: row << 8 | column
  std::uint8_t cursor_start = 6, cursor_end = 7;
  std::deque<std::pair<std::uint8_t, std::uint8_t>> keys; // (character, scan)
  int pending_scan = -1;                                  // the scan code read_key() owes after a 0
  Mouse mouse;
  unsigned status_reads = 0;
};

Machine m;

bool is_mono() {
  return m.config.adapter == Adapter::mono;
}

Segment* segment_memory(std::uint16_t segment) {
  switch (segment) {
  case 0x0000: return &m.vectors;
  case 0xB000: return &m.mono;
  case 0xB800: return &m.colour;
  default: return nullptr;
  }
}

int screen_height_pixels() {
  return m.config.screen_rows * pixels_per_cell;
}

// In text mode the driver reports positions on cell boundaries.
std::uint16_t text_position(int pixels) {
  return static_cast<std::uint16_t>(pixels / pixels_per_cell * pixels_per_cell);
}

void reset_mouse() {
  m.mouse = {};
  m.mouse.x = screen_width_pixels / 2;
  m.mouse.y = screen_height_pixels() / 2;
}

void move_mouse(const host::InputEvent& event) {
  Mouse& mouse = m.mouse;
  if (event.column >= 0)
    mouse.x = std::clamp(event.column * pixels_per_cell, 0, screen_width_pixels - 1);
  if (event.row >= 0)
    mouse.y = std::clamp(event.row * pixels_per_cell, 0, screen_height_pixels() - 1);
  mouse.wheel = std::clamp(mouse.wheel + event.wheel, -128, 127);
  const std::uint8_t buttons = event.buttons;
  for (int b = 0; b < mouse_buttons; ++b) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << b);
    if ((buttons & bit) && !(mouse.buttons & bit)) {
      if (mouse.presses[b] < 0x7FFF) ++mouse.presses[b];
      mouse.press_x[b] = mouse.x;
      mouse.press_y[b] = mouse.y;
    }
  }
  mouse.buttons = buttons;
}

void take_input(const host::InputEvent& event) {
  if (event.kind == host::InputEvent::Kind::key)
    m.keys.emplace_back(event.character, event.scan);
  else if (m.config.mouse)
    move_mouse(event);
}

// Takes in whatever input the host already holds, as the keyboard and mouse
// interrupts would have while the program was busy.
void take_pending_input() {
  host::InputEvent event;
  while (host::wait_input(0, event)) take_input(event);
}

bool is_ega_or_better() {
  return m.config.adapter == Adapter::ega || m.config.adapter == Adapter::vga;
}

void video_bios(Registers& r) {
  switch (r.ax.high()) {
  case 0x01: // set cursor shape
    m.cursor_start = r.cx.high();
    m.cursor_end = r.cx.low();
    break;
  case 0x02: // set cursor position
    m.cursor_position[r.bx.high() & 7] = r.dx.x;
    break;
  case 0x03: // read cursor position and shape
    r.dx.x = m.cursor_position[r.bx.high() & 7];
    r.cx.set_high(m.cursor_start);
    r.cx.set_low(m.cursor_end);
    break;
  case 0x0F: // video state: mode, columns, active page
    r.ax.set_low(is_mono() ? 7 : 3);
    r.ax.set_high(columns);
    r.bx.set_high(0);
    break;
  case 0x12: // alternate select (EGA and VGA)
    if (!is_ega_or_better()) break;
    if (r.bx.low() == 0x10) { // EGA information: colour, 256 KiB, switches 9
      r.bx.x = 0x0003;
      r.cx.x = 0x0009;
    } else if (r.bx.low() == 0x32 && m.config.adapter == Adapter::vga) {
      r.ax.set_low(0x12); // video addressing switch supported
    }
    break;
  case 0x1C: // save/restore video state (VGA only); only the size query
    if (m.config.adapter != Adapter::vga || r.ax.low() != 0) break;
    {
      // 64-byte blocks for hardware state, BIOS data and DAC state.
      int bytes = 0;
      if (r.cx.x & 1) bytes += 70;
      if (r.cx.x & 2) bytes += 58;
      if (r.cx.x & 4) bytes += 772;
      r.bx.x = static_cast<std::uint16_t>((bytes + 63) / 64);
      r.ax.set_low(0x1C);
    }
    break;
  default: break;
  }
}

void mouse_driver(Registers& r) {
  if (!m.config.mouse) return; // no driver: a reset leaves AX at 0
  Mouse& mouse = m.mouse;
  switch (r.ax.x) {
  case 0x0000: // reset and status
    reset_mouse();
    host::enable_mouse();
    r.ax.x = 0xFFFF;
    r.bx.x = 2;
    break;
  case 0x0003: // position and buttons; BH the wheel's notches since the last query
    r.bx.set_low(mouse.buttons);
    r.bx.set_high(static_cast<std::uint8_t>(static_cast<std::int8_t>(mouse.wheel)));
    mouse.wheel = 0;
    r.cx.x = text_position(mouse.x);
    r.dx.x = text_position(mouse.y);
    break;
  case 0x0004: // set position
    mouse.x = std::clamp<int>(r.cx.x, 0, screen_width_pixels - 1);
    mouse.y = std::clamp<int>(r.dx.x, 0, screen_height_pixels() - 1);
    break;
  case 0x0005: // button press data
    if (r.bx.x < mouse_buttons) {
      const int b = r.bx.x;
      r.bx.x = mouse.presses[b];
      r.cx.x = text_position(mouse.press_x[b]);
      r.dx.x = text_position(mouse.press_y[b]);
      mouse.presses[b] = 0;
    }
    r.ax.x = mouse.buttons;
    break;
  default: break;
  }
}

} // namespace

void reset_machine(const MachineConfig& config) {
  m.config = config;
  m.config.screen_rows = std::clamp(config.screen_rows, 1, 255);
  m.vectors.fill(0);
  for (Segment* video : {&m.mono, &m.colour}) {
    for (std::size_t i = 0; i < video->size(); i += 2) {
      (*video)[i] = ' ';
      (*video)[i + 1] = 0x07;
    }
  }
  if (config.mouse) { // the INT 33h vector points at the driver
    m.vectors[0xCC] = 0x40;
    m.vectors[0xCE] = 0x00;
    m.vectors[0xCF] = 0xC8;
  }
  m.cursor_position.fill(0);
  m.cursor_start = is_mono() ? 0x0B : 0x06;
  m.cursor_end = is_mono() ? 0x0C : 0x07;
  m.keys.clear();
  m.pending_scan = -1;
  reset_mouse();
  m.status_reads = 0;
  reset_console();
  reset_dos();
  reset_heap(config.heap_budget);
}

void reset_machine() {
  MachineConfig config;
  config.screen_rows = host::screen_rows();
  reset_machine(config);
}

const MachineConfig& machine_config() {
  return m.config;
}

void intr(std::uint8_t number, Registers& regs) {
  if (number == 0x10) video_bios(regs);
  if (number == 0x33) mouse_driver(regs);
}

std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) {
  const Segment* memory = segment_memory(segment);
  return memory ? (*memory)[offset] : 0;
}

void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  if (Segment* memory = segment_memory(segment)) (*memory)[offset] = value;
}

std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint16_t>(peek(segment, offset) |
                                    peek(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  poke(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
  poke(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

// Bit 0 (display enable / horizontal retrace) changes every second read and
// bit 3 (vertical retrace) is set two reads in sixteen, so that any wait for
// a retrace to begin or to end finishes within a few reads.
std::uint8_t port_in(std::uint16_t port) {
  if (port != 0x3DA) return 0xFF;
  const unsigned n = m.status_reads++;
  return static_cast<std::uint8_t>(((n >> 1) & 1) | (n % 16 >= 14 ? 0x08 : 0));
}

void disable_interrupts() {}
void enable_interrupts() {}

bool key_pressed() {
  if (m.pending_scan >= 0 || !m.keys.empty()) return true;
  present_screen();
  host::InputEvent event;
  if (host::wait_input_polling(key_poll_ms, event)) take_input(event);
  return !m.keys.empty();
}

std::uint8_t read_key() {
  if (m.pending_scan >= 0) {
    const auto scan = static_cast<std::uint8_t>(m.pending_scan);
    m.pending_scan = -1;
    return scan;
  }
  while (m.keys.empty()) {
    present_screen();
    host::InputEvent event;
    if (host::wait_input(-1, event)) take_input(event);
  }
  const auto [character, scan] = m.keys.front();
  m.keys.pop_front();
  if (character == 0) m.pending_scan = scan;
  return character;
}

void sound(int hertz) {
  if (hertz > 0)
    host::tone(hertz);
  else
    host::silence();
}

void no_sound() {
  host::silence();
}

void delay(int milliseconds) {
  present_screen();
  if (milliseconds > 0) host::sleep_ms(milliseconds);
  take_pending_input();
}

void exit_program(int code, std::string_view message) {
  present_screen();
  write_out_standard_output_or_fail();
  flush_open_files();
  host::restore();
  if (!message.empty()) host::write_standard_error(message);
  host::leave(code);
}

volatile std::sig_atomic_t host_event_detail::raised = 0;

void host_event_detail::serve() {
  clear_host_events();
  present_screen();
}

void present_screen() {
  const Segment& video = is_mono() ? m.mono : m.colour;
  const int rows = m.config.screen_rows;
  const std::uint16_t position = m.cursor_position[0];
  host::CursorState cursor;
  cursor.row = position >> 8;
  cursor.column = position & 0xFF;
  // Cursor shapes count scan lines of the adapter's cell (14 on the
  // monochrome adapter, 8 otherwise); the host sees them in an 8-line cell.
  const int cell_lines = is_mono() ? 14 : 8;
  const int start = m.cursor_start & 0x1F, end = m.cursor_end & 0x1F;
  cursor.visible = !(m.cursor_start & 0x20) && start <= end && start < cell_lines &&
                   cursor.row < rows && cursor.column < columns;
  cursor.start_line = std::min(start, cell_lines - 1) * 8 / cell_lines;
  cursor.end_line = std::min(end, cell_lines - 1) * 8 / cell_lines;
  host::present(video.data(), rows, cursor);
}

} // namespace platform
