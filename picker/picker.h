// The file picker: a full-screen directory browser that returns one file name.
//
// A program runs picker_init once (after the screen toolkit has started),
// may change fields of `settings` and `key_labels`, and calls pick_file. The
// picker draws only through the screen toolkit, reads input only through
// get_key, never changes the current drive or directory, and frees everything
// it allocated before it returns.
#pragma once

#include "platform/short_string.h"

#include <cstdint>
#include <string_view>

namespace picker {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

// The sort keys of a listing: the order of the directory search (Alt-D),
// name (Alt-N), extension (Alt-E), size (Alt-S), date and time (Alt-T).
enum SortMode : std::uint8_t { sort_dos = 1, sort_name, sort_ext, sort_size, sort_time };

// The caller's configuration. Colours are text-mode colour numbers.
struct PickerSettings {
  std::uint8_t left_column;       // 0 (or above 80) centres the box
  std::uint8_t top_row;           // 0 (or off the screen) gives row 5
  std::uint8_t list_rows;         // entry rows; outside 1..23 gives 8
  std::uint8_t search_attributes; // DOS attribute bits searched for
  std::uint8_t frame_style;       // 1-4 frame styles, 5-9 with a shadow
  std::uint8_t frame_fg, frame_bg;
  std::uint8_t title_fg;
  std::uint8_t list_bg;
  std::uint8_t file_fg;
  std::uint8_t dir_fg;
  std::uint8_t bar_fg, bar_bg;
  bool long_format;           // start in the one-column format
  std::uint8_t short_columns; // 1 to 5
  bool show_info_panel;
  bool restore_screen;
  bool help_enabled;          // F1
  bool format_toggle_enabled; // Space
  bool zoom_enabled;          // Alt-Z
  std::uint8_t zoom_bottom;   // bottom row of the stretched box
  bool sort_enabled;          // Alt-D/N/E/S/T/O
  SortMode initial_sort_mode;
  bool initial_ascending;   // else descending
  bool dir_change_enabled;  // directories listed, Alt-C, Alt-B
  bool pick_directories;    // Enter on a directory returns it
  bool typed_entry_enabled; // a printable key opens the name prompt
  // A key of the program's own and what it does, for a line of the help
  // window ("Ctrl-C", "leave larder"); none when the key is empty.
  Str<6> help_key;
  Str<40> help_key_action;
};

// The labels shown in front of the panel's and the help screen's texts. They
// only describe the keys; the keys themselves are fixed.
struct PickerKeyLabels {
  Str<2> help;
  Str<5> toggle;
  Str<5> zoom;
  Str<5> parent;
  Str<5> change_directory;
  Str<5> order;
  Str<5> size;
  Str<5> name;
  Str<5> extension;
  Str<5> time;
  Str<5> dos_order;
};

extern PickerSettings settings;
extern PickerKeyLabels key_labels;
// Set when a listing or a screen save ran short of heap.
extern bool out_of_memory;

enum : std::int16_t {
  pick_ok = 0,
  pick_cancelled = 1,       // Esc or the right mouse button
  pick_no_memory = 2,       // no heap for the screen copy or the first listing
  pick_nothing_entered = 3, // the prompt for an empty listing was left empty
  pick_no_current_dir = 99, // the current directory could not be read
};

// Module start-up: the key labels get their initial texts, the settings their
// defaults, and the mouse's sideways threshold becomes 3 for the program.
void picker_init();
// Every settings field to its default (colours for the adapter in use).
void picker_defaults();

// Lets the user choose a file. mask may be a plain mask, a path, a drive or a
// combination ("*.*", "C:\RECIPES\*.TXT", "A:*.TXT", "RECIPES\"). Returns the
// chosen name (empty unless status is pick_ok).
Str<80> pick_file(std::string_view mask, std::int16_t& status);

} // namespace picker
