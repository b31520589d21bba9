// The picker's outside: start-up, pick_file, the key loop, patterns and
// paths, listings, and choosing an entry.
#include "picker/internal.h"
#include "platform/pc.h"
#include "screen/cursor.h"
#include "screen/keys.h"
#include "screen/strings.h"
#include "screen/video.h"

#include <algorithm>
#include <string>

namespace picker {

// Carries one file choice from start to end. pick_file saves screen, cursor and heap mark, splits
// the mask into a directory and a file mask, fills the first listing and hands over to a loop that
// reads keys until dispatch_key reports that the call is over. The functions work on one shared
// state: dir_path and mask decide what load_listing shows, and the chosen name waits in
// state.result. The start directory must be known before the pattern is split, and the geometry
// before anything is drawn.
PickerSettings settings;
PickerKeyLabels key_labels;
bool out_of_memory = false;
PickerState state;

namespace {

constexpr std::uint16_t monochrome_base = 0xB000;

const PickerKeyLabels initial_labels = {"F1",    "Space", "Alt-Z", "Alt-B", "Alt-C", "Alt-O",
                                        "Alt-S", "Alt-N", "Alt-E", "Alt-T", "Alt-D"};

// Screen and cursor as they were, and the call's memory freed.
void restore() {
  // The screen copy lives in the memory taken after the mark, so it is shown before the release.
  // The cursor is put back even when the caller wants the picker's picture to stay.
  if (settings.restore_screen) show_copy(state.screen_copy);
  screen::place_cursor(state.cursor_column, state.cursor_row);
  screen::set_cursor_shape(state.cursor_start, state.cursor_end);
  platform::heap_release(state.picker_mark);
  // The entries and the copy went with the release; cleared pointers keep the state from referring
  // to memory that is no longer its own.
  state.first_entry = state.last_entry = state.append_point = nullptr;
  state.screen_copy = nullptr;
}

std::int16_t key_loop() {
  for (;;) {
    // Tested before each key, because a key may have led to an empty listing. The keys below, such
    // as Enter, need a current entry, so the prompt repeats until there is one or the prompt
    // itself ends the call.
    while (state.count == 0) {
      switch (no_files_prompt()) {
      case prompt_done: return pick_ok;
      case prompt_empty: state.result = ""; return pick_nothing_entered;
      }
    }
    std::uint8_t code = screen::get_key();
    // Folding happens before dispatch, so a name typed with "r" opens its prompt with "R".
    if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 'a' + 'A');
    std::int16_t status = pick_ok;
    if (dispatch_key(code, status)) return status;
  }
}

bool ends_with_backslash(std::string_view path) {
  return !path.empty() && path.back() == '\\';
}

// The current directory of the drive with this letter (A is drive 1), with a
// final backslash; false when the drive cannot be read.
bool drive_dir(char letter, Str<80>& dir) {
  letter = static_cast<char>(screen::upper_case(std::string_view(&letter, 1)).at(1));
  Str<255> text;
  // The range check keeps the drive number within 1 to 26. A character just below "A" would
  // otherwise give 0, which asks for the current drive.
  if (letter < 'A' || letter > 'Z' ||
      platform::get_current_dir(letter - 'A' + 1, text) != platform::dos_ok) {
    return false;
  }
  dir = add_backslash(text);
  return true;
}

// A directory as a full path from its drive's root, with "." and ".."
// resolved, so that ".." and Alt-B lead to its true parent also when it was
// given from the current directory or with dots. A drive that cannot be read,
// or a path too long to name, leaves the directory as given.
Str<80> full_dir_path(std::string_view dir) {
  // Held in a std::string because the unresolved path may be longer than 80 characters and still
  // fit once its ".." parts are gone.
  std::string full;
  if (dir.size() >= 2 && dir[1] == ':') {
    Str<80> current;
    if (dir.size() > 2 && is_separator(dir[2])) {
      full = dir;
    } else if (drive_dir(dir[0], current)) {
      full = current.view();
      full += dir.substr(2);
    } else {
      return dir;
    }
  } else {
    // From the root of the start drive, or from the start directory.
    full = !dir.empty() && is_separator(dir.front()) ? copy(state.start_dir, 1, 2)
                                                     : add_backslash(state.start_dir).view();
    full += dir;
  }
  std::string path = full.substr(0, 2) + "\\";
  std::string_view rest = std::string_view(full).substr(3);
  while (!rest.empty()) {
    const std::string_view part = rest.substr(0, rest.find_first_of("\\/"));
    // The separator goes with its part; the minimum covers a last part that has none. Doubled
    // separators give empty parts, which are skipped below.
    rest.remove_prefix(std::min(rest.size(), part.size() + 1));
    if (part == "..") {
      if (path.size() > 3) path.erase(path.rfind('\\', path.size() - 2) + 1);
    } else if (!part.empty() && part != ".") {
      path += part;
      path += '\\';
    }
  }
  if (path.size() > static_cast<std::size_t>(Str<80>::capacity)) return dir;
  return Str<80>(path);
}

} // namespace

void picker_defaults() {
  const bool mono = screen::video_base() == monochrome_base;
  // Designated initialisers must follow the order of the fields in PickerSettings, and a field
  // left out here would become zero.
  settings = PickerSettings{
      .left_column = 0,
      .top_row = 0,
      .list_rows = 0,
      .search_attributes = 0x31,
      .frame_style = 1,
      .frame_fg = std::uint8_t(mono ? 15 : 7),
      .frame_bg = std::uint8_t(mono ? 0 : 1),
      .title_fg = std::uint8_t(mono ? 15 : 14),
      .list_bg = 0,
      .file_fg = 15,
      .dir_fg = std::uint8_t(mono ? 7 : 14),
      .bar_fg = 0,
      .bar_bg = std::uint8_t(mono ? 7 : 3),
      .long_format = true,
      .short_columns = 5,
      .show_info_panel = true,
      .restore_screen = true,
      .help_enabled = true,
      .format_toggle_enabled = true,
      .zoom_enabled = true,
      .zoom_bottom = std::uint8_t(std::min<int>(25, screen::screen_rows())),
      .sort_enabled = true,
      .initial_sort_mode = sort_dos,
      .initial_ascending = true,
      .dir_change_enabled = true,
      .pick_directories = false,
      .typed_entry_enabled = true,
      .help_key = "",
      .help_key_action = "",
  };
}

void picker_init() {
  // The labels are the program's initialised data: a program start finds them
  // as shipped, whatever an earlier program in the same process did.
  key_labels = initial_labels;
  out_of_memory = false;
  state = PickerState{};
  picker_defaults();
}

Str<80> pick_file(std::string_view mask, std::int16_t& status) {
  state = PickerState{};
  state.pattern = mask;
  // The mark comes before the screen copy and the listing, so that one release at the end covers
  // both.
  state.picker_mark = platform::heap_mark();
  out_of_memory = false;
  state.long_shown = settings.long_format;
  state.ascending = settings.initial_ascending;
  state.sort_mode = settings.initial_sort_mode;
  state.columns = entry_columns();

  state.screen_copy = copy_screen();
  // Nothing has been drawn and the cursor is untouched, so this exit releases the heap without
  // calling restore.
  if (state.screen_copy == nullptr) {
    out_of_memory = true;
    platform::heap_release(state.picker_mark);
    status = pick_no_memory;
    return {};
  }
  // Position and shape are read before the cursor is hidden, or restore would bring back a hidden
  // one.
  screen::find_cursor(state.cursor_column, state.cursor_row, state.cursor_start, state.cursor_end);
  screen::hide_cursor();

  // A directory whose path does not fit could not be listed or named.
  Str<255> current_dir;
  // Drive 0 is the current drive. A path as long as start_dir's capacity is refused too, since
  // add_backslash needs room for one more character.
  if (platform::get_current_dir(0, current_dir) != platform::dos_ok ||
      current_dir.length() >= state.start_dir.capacity) {
    restore();
    status = pick_no_current_dir;
    return {};
  }
  state.start_dir = current_dir;

  status = pick_ok;
  split_pattern();
  compute_geometry();
  state.normal_bottom = state.box_bottom;
  load_listing();
  // This test covers the first listing; key_loop does not look at the flag, so a later shortage
  // does not end the call here.
  if (out_of_memory) {
    restore();
    status = pick_no_memory;
    return {};
  }
  status = key_loop();
  const Str<80> result = state.result;
  restore();
  return result;
}

// True ends the call. status is written for a cancel alone and otherwise keeps the pick_ok that
// key_loop gave it.
bool dispatch_key(std::uint8_t code, std::int16_t& status) {
  switch (code) {
  case screen::key_enter: return choose();
  case screen::key_left_click: return left_click();
  case screen::key_esc:
  case screen::key_right_click:
    status = pick_cancelled;
    state.result = "";
    return true;
  case screen::key_up:
  case screen::key_down:
  case screen::key_left:
  case screen::key_right:
  case screen::key_home:
  case screen::key_end:
  case screen::key_pgup:
  case screen::key_pgdn:
  case screen::key_ctrl_home:
  case screen::key_ctrl_end:
  case screen::key_mouse_up:
  case screen::key_mouse_down:
  case screen::key_mouse_left:
  case screen::key_mouse_right: move_key(code); return false;
  case ' ':
    if (settings.format_toggle_enabled) toggle_format();
    return false;
  case screen::key_alt_z:
    if (settings.zoom_enabled) toggle_zoom();
    return false;
  case screen::key_alt_d: set_sort_mode(sort_dos); return false;
  case screen::key_alt_n: set_sort_mode(sort_name); return false;
  case screen::key_alt_e: set_sort_mode(sort_ext); return false;
  case screen::key_alt_s: set_sort_mode(sort_size); return false;
  case screen::key_alt_t: set_sort_mode(sort_time); return false;
  case screen::key_alt_o: toggle_order(); return false;
  case screen::key_f1:
    if (settings.help_enabled) show_help();
    return false;
  case screen::key_alt_b:
    // A root such as "C:\" is three characters long and has no parent to go to.
    if (settings.dir_change_enabled && state.dir_path.length() > 3) {
      state.dir_path = parent_path(state.dir_path);
      new_listing();
    }
    return false;
  case screen::key_alt_c:
    if (settings.dir_change_enabled) ask_directory();
    return false;
  default:
    if (code >= 33 && code <= 126 && settings.typed_entry_enabled) {
      return typed_entry(static_cast<char>(code));
    }
    return false;
  }
}

bool left_click() {
  std::int16_t column = 0, row = 0;
  screen::mouse_click(column, row);
  // The mouse reports cells from 0 while the box is placed in columns and rows from 1. A click on
  // the bar's entry chooses it and a click on another moves the bar there, so two clicks on one
  // entry choose it.
  const int position = entry_under(column + 1, row + 1);
  if (position == state.current) return choose();
  if (position != 0) move_bar(position);
  return false;
}

bool choose() {
  const FileEntry& entry = *entry_at(state.current);
  // The name is copied, because new_listing below discards the entry it came from.
  const Str<12> name = entry_name(entry);
  if (entry.attr & platform::attr_directory) {
    if (name == "..") {
      state.dir_path = parent_path(state.dir_path);
    } else {
      // The extra 1 is for the closing backslash. When the path would be too long, the listing
      // stays as it was.
      if (!name_fits(state.dir_path.length() + name.length() + 1)) return false;
      Str<255> path = state.dir_path;
      path += name;
      state.dir_path = add_backslash(path);
    }
    if (settings.pick_directories) {
      // "C:" alone would name the drive's current directory: a root keeps
      // its backslash.
      state.result =
          state.dir_path.length() <= 3 ? state.dir_path : strip_backslash(state.dir_path);
      return true;
    }
    new_listing();
    return false;
  }
  return take_file(name.view());
}

bool take_file(std::string_view name) {
  const int length = state.dir_path.length() + static_cast<int>(name.size());
  // A name in the start directory can be returned without its path, since the picker leaves the
  // current directory alone. A directory of 75 characters and a name of 12 make 87, over the limit
  // of 80, and the bare name still finds the file.
  if (length > state.result.capacity && state.dir_path == add_backslash(state.start_dir.view())) {
    state.result = name;
    return true;
  }
  if (!name_fits(length)) return false;
  state.result = state.dir_path;
  state.result += name;
  return true;
}

// More than a test: a length that does not fit also sounds the tone, so callers just give up
// quietly.
bool name_fits(int length) {
  if (length <= state.result.capacity) return true;
  error_tone();
  return false;
}

void error_tone() {
  platform::sound(800);
  platform::delay(200);
  platform::no_sound();
}

void split_pattern() {
  const std::string_view pattern = state.pattern.view();
  // With no separator find_last_of gives npos, and adding 1 wraps it to 0. Otherwise b is the
  // position, counted from 1, of the last separator: 11 in "C:\RECIPES\*.TXT", so the mask starts
  // at 12 and the directory is the first 11 characters.
  const int b = static_cast<int>(pattern.find_last_of("\\/") + 1); // 0 for none
  const int a = pos(":", pattern);
  const int length = state.pattern.length();
  if (b == 0 && a == 0) {
    state.mask = pattern;
    state.dir_path = add_backslash(state.start_dir);
  } else if (b == length) {
    state.mask = "*.*";
    state.dir_path = full_dir_path(pattern);
  } else if (b == 0 && a == 2) {
    state.mask = copy(pattern, 3, length);
    // A drive alone lists all of its current directory.
    if (state.mask.empty()) state.mask = "*.*";
    if (!drive_dir(pattern[0], state.dir_path)) state.dir_path = add_backslash(state.start_dir);
  } else {
    state.mask = copy(pattern, b + 1, 12);
    state.dir_path = full_dir_path(copy(pattern, 1, b));
  }
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

Str<80> add_backslash(std::string_view path) {
  Str<80> result = path;
  if (!ends_with_backslash(path)) result += '\\';
  return result;
}

Str<80> strip_backslash(std::string_view path) {
  if (ends_with_backslash(path)) path.remove_suffix(1);
  return path;
}

// Cuts after the last backslash that remains once the closing one is gone: "C:\A\B\" becomes
// "C:\A\B" and then "C:\A\". A root has none left to cut at, so callers must not pass one.
Str<80> parent_path(std::string_view path) {
  const Str<80> stripped = strip_backslash(path);
  return copy(stripped, 1, screen::last_pos('\\', stripped));
}

// The panel follows the reading because it shows the counts and the byte total. Sorting comes
// before go_home so that the first page shows the final order; sort_dos needs no sorting, being
// the order of the search.
void load_listing() {
  draw_list_box();
  read_directory();
  draw_info_panel();
  if (state.sort_mode != sort_dos) sort_entries();
  if (state.count > 0) {
    go_home();
  } else {
    show_list_note("No files ... ", false);
  }
}

// dir_path and mask must be set before this call. References to old entries must not be used after
// it.
void new_listing() {
  discard_listing();
  load_listing();
}

} // namespace picker
