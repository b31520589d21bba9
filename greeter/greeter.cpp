/*
 * Runs a greeting as one straight sequence of screens: ask for a name, weave it into a page of
 * text, wait for Enter, show the contact page with a tune, then exit. Console output goes to
 * whichever window was set last, so the order of window, colour and write calls decides how each
 * page looks. The typed name lives only in run_greeter and reaches the text through a small
 * helper. Sound and pauses block, so nothing else happens while the tune plays.
 */
#include "greeter/greeter.h"

#include "platform/console.h"
#include "platform/pc.h"
#include "platform/short_string.h"
#include "shell/dialogue/dialogue.h"

namespace greeter {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

namespace console = platform::console;

namespace {

constexpr int black = 0, blue = 1, green = 2, red = 4, white = 15;
// Adding 128 sets the blink bit of a PC text attribute; the low part, 10, is light green.
constexpr int blinking_light_green = 128 + 10;
constexpr int pause_after_melody_ms = 5000;

// Only the last piece ends the line, so all three share one row. Either outer piece may be empty,
// as when the name opens or closes the sentence.
void write_line_with_name(std::string_view before, std::string_view name, std::string_view after) {
  console::write(before);
  console::write(name);
  console::write_line(after);
}

// Serves as a wait for Enter: whatever is typed before it is dropped on return.
void read_and_discard_line() {
  Str<255> discarded;
  console::read_line(discarded);
}

// Each note holds the program for its full length and is then silenced, so the speaker is off when
// the loop ends.
void play_closing_melody() {
  for (const Note& note : closing_melody) {
    platform::sound(note.hertz);
    platform::delay(note.milliseconds);
    platform::no_sound();
  }
}

} // namespace

// clang-format off
const std::array<Note, 63> closing_melody = {{
    // The phrase with the high ending.
    {988, 300}, {988, 300}, {1047, 300}, {1175, 300}, {1175, 300}, {1047, 300},
    {988, 300}, {880, 300}, {784, 300}, {784, 300}, {880, 300}, {988, 300},
    {988, 450}, {880, 150}, {880, 600},
    // The phrase with the low ending.
    {988, 300}, {988, 300}, {1047, 300}, {1175, 300}, {1175, 300}, {1047, 300},
    {988, 300}, {880, 300}, {784, 300}, {784, 300}, {880, 300}, {988, 300},
    {880, 450}, {784, 150}, {784, 600},
    // The middle section.
    {880, 300}, {880, 300}, {988, 300}, {784, 300}, {880, 300}, {988, 150},
    {1047, 150}, {988, 300}, {784, 300}, {880, 300}, {988, 150}, {1047, 150},
    {988, 300}, {880, 300}, {784, 300}, {880, 300}, {587, 300}, {988, 600},
    // The phrase from its second note, its eighth note broken into a quick
    // turn, and the low ending.
    {988, 300}, {1047, 300}, {1175, 300}, {1175, 300}, {1047, 300}, {988, 300},
    {1047, 150}, {880, 150}, {784, 300}, {784, 300}, {880, 300}, {988, 300},
    {880, 450}, {784, 150}, {784, 600},
}};
// clang-format on

void show_board_info() {
  console::write_line("          Marrowby BBS   555-0142");
  console::write_line("          Network node 9:471/30");
  console::write_line("          A donation of $15 keeps the board on line for a whole year.");
  console::write_line("          Please make cheques payable to Oswin Fairbrass.");
  console::write_line("                                 14 Tallow Lane");
  console::write_line("                                 Quillhaven 00142");
  console::write_line(" ");
  // Set only after the contact lines, so that they keep the window's colours and just the notice
  // blinks.
  console::text_color(blinking_light_green);
  console::write_line("          Ten second delay before termination.");
  play_closing_melody();
  platform::no_sound();
  // Keeps the page readable after the last note, because run_greeter clears the window as soon as
  // this returns.
  platform::delay(pause_after_melody_ms);
}

void run_greeter() {
  shell::set_screen_window(1, 1, 80, 25, black, white);
  console::clear_window();
  shell::set_screen_window(1, 1, 78, 24, red, blue);
  console::write_line("            Marrowby BBS  -  Quillhaven  -  Node 9:471/30");
  // Starts at row 2, inside the previous window, so the title written on row 1 lies outside the
  // area used from here on.
  shell::set_screen_window(3, 2, 76, 23, black, green);

  console::write_line("Please enter your name. ");
  Str<255> user_name;
  // The name is used exactly as entered; an empty one gives "Hello .  Welcome".
  console::read_line(user_name);
  console::clear_window();

  write_line_with_name("Hello ", user_name, ".  Welcome to the Marrowby BBS.");
  console::write_line("Call the board at 555-0142, day and night, at up to 2400 baud.");
  console::write_line("The board runs on a home-grown bulletin board program with a 2400 baud");
  console::write_line("modem and 40 megabytes of disk space for files and messages.  The disk");
  console::write_line("is nearly full and the modem is slow, so a faster modem or a larger");
  console::write_line("hard disk would go a long way to help");
  write_line_with_name("run this system.  If you want to donate anything ", user_name, "");
  console::write_line("you can call me and leave a message.");
  write_line_with_name("P.S. ", user_name, " If you run a File or Message Net, I am open");
  console::write_line("to all Networks.");
  write_line_with_name("", user_name, "'s copy made by Oswin Fairbrass.");
  console::write_line("Press ENTER to end program.");
  // Holds the page until the user has read it; the next call wipes it.
  read_and_discard_line();

  console::clear_window();
  show_board_info();

  console::clear_window();
  shell::set_screen_window(1, 1, 80, 25, black, white);
  // Must not return, since run_greeter is declared [[noreturn]] and running off its end would be
  // undefined behaviour.
  platform::exit_program(0);
}

} // namespace greeter
