// The virtual PC: what the BIOS, the mouse driver and the hardware give a DOS
// program. The screen toolkit talks to it register by register, exactly as a
// real-mode program would, and the host backend (terminal or scripted) turns
// it into a real screen, keyboard, mouse and speaker.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A general register with its 8-bit halves.
struct Reg {
  std::uint16_t x = 0;
  std::uint8_t low() const { return static_cast<std::uint8_t>(x & 0xFF); }
  std::uint8_t high() const { return static_cast<std::uint8_t>(x >> 8); }
  void set_low(std::uint8_t v) { x = static_cast<std::uint16_t>((x & 0xFF00) | v); }
  void set_high(std::uint8_t v) { x = static_cast<std::uint16_t>((x & 0x00FF) | (v << 8)); }
};

struct Registers {
  Reg ax, bx, cx, dx;
};

// Issues software interrupt 10h (video BIOS) or 33h (mouse driver); other
// numbers, and functions the machine does not know, leave the registers as
// they were.
void intr(std::uint8_t number, Registers& regs);

// Memory. Segments B000h and B800h are 64 KiB of video memory each; segment 0
// holds the interrupt vector table (the word at 0000:00CCh is the offset of
// the INT 33h vector, non-zero when a mouse driver is installed). Reads of
// other segments give 0 and writes to them are ignored.
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset);
void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

// I/O ports. Port 3DAh (CGA status) answers with retrace bits that change from
// read to read, so retrace waits always end; other ports read 0FFh.
std::uint8_t port_in(std::uint16_t port);

// Hardware interrupts off and on again (no effect here, kept for the rules
// that bracket a retrace wait with them).
void disable_interrupts();
void enable_interrupts();

// Keyboard. key_pressed() tests for a waiting key (it waits for host input,
// on a terminal until some comes while no tone sounds, so a polling loop
// does not burn a core);
// read_key() waits for one and returns its character, or 0 followed on the
// next call by the scan code of an extended key.
bool key_pressed();
std::uint8_t read_key();

// Speaker and time.
void sound(int hertz);
void no_sound();
void delay(int milliseconds);

// Ends the program with an exit code. Every end of a program passes through
// here: the screen as the program left it is shown, files still open for
// writing are flushed, and the host is restored; then the message, if any,
// goes to standard error (on the user's own screen, on a terminal).
[[noreturn]] void exit_program(int code, std::string_view message = {});

} // namespace platform
