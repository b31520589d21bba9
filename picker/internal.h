// The picker's inner workings, shared by its source files and its tests: the
// entry list, the working state of one pick_file call, and the operations on
// them. Programs use picker.h only.
#pragma once

#include "picker/picker.h"
#include "platform/dos.h"

#include <cstdint>

namespace picker {

// One listed directory entry. The fields from name to dos_index are the
// payload; sorting exchanges payloads and never touches the links, so the
// links always run in the order the directory search returned the entries.
struct FileEntry {
  Str<8> name; // without extension, or ".."
  Str<3> ext;  // without the dot; empty when there is none
  std::int32_t size;
  std::int32_t time; // packed DOS date (high word) and time (low word)
  std::uint8_t attr;
  std::int16_t dos_index; // position in search order, from 1
  FileEntry* prev;
  FileEntry* next;
};

// A listing never holds more entries than a signed 16-bit position counts.
constexpr int max_entries = 32767;

// The working state of one pick_file call.
struct PickerState {
  Str<80> pattern;   // the mask or path last given
  Str<80> start_dir; // current directory when the call began, no final '\' but at a root
  Str<80> dir_path;  // directory being listed, always ending in '\'
  Str<80> mask;      // file mask of the file pass
  Str<80> result;
  Str<80> list_failure; // why dir_path cannot be listed, in the host's words; empty when it can
  bool long_shown = false;
  bool zoomed = false;
  SortMode sort_mode = sort_dos;
  bool ascending = true;
  std::uint8_t columns = 1;
  std::uint8_t page_rows = 8;
  std::int16_t current = 1;
  std::int16_t first_shown = 1, last_shown = 0;
  std::uint8_t box_left = 0, box_right = 0, box_top = 0, divider_row = 0, box_bottom = 0;
  std::uint8_t normal_bottom = 0;
  // The listing.
  FileEntry* first_entry = nullptr;
  FileEntry* last_entry = nullptr;
  FileEntry* append_point = nullptr;
  std::uint16_t count = 0;
  std::uint16_t dir_count = 0;
  // The true sum of the sizes: a 32-bit total would turn negative past 2 GiB.
  std::int64_t total_bytes = 0;
  platform::HeapMark picker_mark;
  platform::HeapMark list_mark;
  std::uint16_t* screen_copy = nullptr; // screen_rows × 80 cells
  std::uint8_t cursor_column = 1, cursor_row = 1, cursor_start = 0, cursor_end = 0;
};

extern PickerState state;

// Listing.
// Reads the listing of state.dir_path: the plain directories (when the
// settings list them), then the files of state.mask, each part in search
// order. The directory is read once for both. Sets state.list_failure.
void read_directory();
void discard_listing();
// Adds one search result of a pass with these search attributes to the list,
// unless the pass skips it.
void add_found_entry(const platform::SearchRec& rec, std::uint8_t attributes);
FileEntry* entry_at(int position);
Str<12> entry_name(const FileEntry& entry);

// Sorting.
bool entry_after(const FileEntry& a, const FileEntry& b);
void sort_entries();
void sort_with_note();
void set_sort_mode(SortMode mode);
void toggle_order();

// Drawing.
// Entries per row in the current format: 1 in the long format, else the
// setting held to 1..5 (the box must fit the screen; 0 would divide by zero).
std::uint8_t entry_columns();
void compute_geometry();
void draw_list_box();
void draw_path_line();
void draw_info_panel();
void show_list_note(std::string_view text, bool blinking);
// Blanks the list area in list colours.
void clear_list_area();
Str<80> format_entry(const FileEntry& entry);
Str<4> attribute_letters(std::uint8_t attr);
void draw_entry(int position);
void draw_bar(int position);
// The position of the shown entry at the screen cell (1-based column and
// row), or 0 when the cell holds none.
int entry_under(int column, int row);
void show_help();
// A copy of the whole screen in a new heap block; null, with nothing
// allocated, when the free heap cannot hold it.
std::uint16_t* copy_screen();
// Puts a copy of the whole screen back.
void show_copy(const std::uint16_t* cells);

// Paging.
void fit_last_shown();
void anchor_last_page();
void draw_page();
void go_home();
// A movement key (cursor keys, paging keys, the wheel, codes 130 and 131); other codes are
// ignored.
void move_key(std::uint8_t code);
// The bar on this entry of the page.
void move_bar(int position);
void toggle_format();
void toggle_zoom();

// Patterns, paths and listings. '\' and '/' both separate directories, as
// in DOS; the paths the picker builds use '\'.
bool is_separator(char c);
void split_pattern();
Str<80> add_backslash(std::string_view path);
Str<80> strip_backslash(std::string_view path);
Str<80> parent_path(std::string_view path);
void load_listing();
void new_listing();

// Keys and prompts.
enum : int { prompt_done = 0, prompt_again = 1, prompt_empty = 99 };
// One key of the list; returns true when the call is done.
bool dispatch_key(std::uint8_t code, std::int16_t& status);
// Enter on the bar's entry; true when a name was chosen.
bool choose();
// A left click: on the bar's entry it chooses, as Enter does; on another
// entry it moves the bar there; anywhere else it does nothing. True when a
// name was chosen.
bool left_click();
// True when a path or name of this length fits the returned name; otherwise
// the error tone sounds and nothing is taken.
bool name_fits(int length);
// A file of the listed directory as the result; true when it was taken. In
// the start directory a file whose full name would not fit is named alone,
// as the caller opens names from there.
bool take_file(std::string_view name);
// 800 Hz for 200 ms: a directory or name the picker cannot use.
void error_tone();
void ask_directory();
Str<80> ask_file_name(char first_key);
// A printable key in the list; true when a name was typed.
bool typed_entry(char key);
int no_files_prompt();

} // namespace picker
