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

// The caller's configuration. Colours are text-mode colour numbers; the
// fields marked boolean hold 0 or 1.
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
  std::uint8_t long_format;           // boolean: start in the one-column format
  std::uint8_t short_columns;         // 1 to 5
  std::uint8_t show_info_panel;       // boolean
  std::uint8_t restore_screen;        // boolean
  std::uint8_t help_enabled;          // boolean: F1
  std::uint8_t format_toggle_enabled; // boolean: Space
  std::uint8_t zoom_enabled;          // boolean: Alt-Z
  std::uint8_t zoom_bottom;           // bottom row of the stretched box
  std::uint8_t sort_enabled;          // boolean: Alt-D/N/E/S/T/O
  std::uint8_t initial_sort_mode;     // 1 DOS, 2 name, 3 extension, 4 size, 5 time
  std::uint8_t initial_order;         // 1 ascending, anything else descending
  std::uint8_t dir_change_enabled;    // boolean: directories listed, Alt-C, Alt-B
  std::uint8_t pick_directories;      // boolean: Enter on a directory returns it
  std::uint8_t typed_entry_enabled;   // boolean: a printable key opens the name prompt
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
