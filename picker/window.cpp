// Everything the picker draws: the list box and its place, frame, divider and
// shadow, the path line, the information panel, the list notes, the entry
// lines and the help screen.
#include "picker/internal.h"
#include "screen/cursor.h"
#include "screen/keys.h"
#include "screen/strings.h"
#include "screen/video.h"

#include <algorithm>
#include <string>

namespace picker {

namespace {

// Places the picker's box on the screen and draws its parts from the shared state and settings.
// compute_geometry fixes the edges and the divider row, and the drawing functions measure from
// those, so it has to run first. The box is cleared and framed before the panel and entries go in;
// an entry's place is worked out from its distance to the first one shown, and entry_under turns a
// mouse position back into an entry by the same rule. The help window covers the box for a moment
// and puts the saved screen back.
constexpr char enter_symbol[] = "\x11\xD9";
constexpr char triangle = '\x11';
constexpr char full_block = '\xDB';
// A blank, the name padded to 12 characters and another blank. draw_line, entry_under and
// compute_geometry rely on the same width.
constexpr int entry_width = 14; // one short-format entry line

bool has_panel() {
  // compute_geometry puts the divider four rows below the top when there is a panel and on the top
  // row when there is none, so no separate flag is needed.
  return state.divider_row > state.box_top;
}

void frame_text(int column, int row, std::string_view text) {
  screen::write_at(column, row, settings.frame_fg, settings.frame_bg, text);
}

void title_text(int column, int row, std::string_view text) {
  screen::write_at(column, row, settings.title_fg, settings.frame_bg, text);
}

std::uint8_t base_style() {
  const std::uint8_t style = settings.frame_style;
  // Styles 5 to 9 are 0 to 4 with a shadow, so 6 draws the lines of 1.
  return style >= 5 && style <= 9 ? style - 5 : style;
}

void draw_shadow() {
  const int rows = screen::screen_rows();
  // The shadow needs one column to the right and one row below the box; without either it is left
  // out entirely.
  if (state.box_right >= 80 || state.box_bottom >= rows) return;
  const std::uint8_t attr = screen::shadow_attr();
  for (int row = state.box_top + 1; row <= state.box_bottom + 1; ++row) {
    screen::put_text(state.box_right + 1, row, attr, std::string_view(&full_block, 1));
  }
  // Runs from one column right of the left edge up to the right edge. The corner cell was already
  // drawn by the loop, which goes one row past the bottom.
  screen::put_text(state.box_left + 1, state.box_bottom + 1, attr,
                   repeated(full_block, state.box_right - state.box_left));
}

void draw_divider() {
  const std::uint8_t style = base_style();
  screen::draw_hline(state.box_left + 1, state.box_right - 1, state.divider_row, settings.frame_fg,
                     settings.frame_bg, style);
  // The line's ends replace the frame's side characters with joints that match the line style.
  // Style 0, which base_style makes of 5, keeps blanks.
  char left = ' ', right = ' ';
  switch (style) {
  case 1: left = '\xC3', right = '\xB4'; break;
  case 2: left = '\xCC', right = '\xB9'; break;
  case 3: left = '\xC7', right = '\xB6'; break;
  case 4: left = '\xC6', right = '\xB5'; break;
  }
  frame_text(state.box_left, state.divider_row, std::string_view(&left, 1));
  frame_text(state.box_right, state.divider_row, std::string_view(&right, 1));
}

Str<80> decimal(std::int64_t value) {
  return Str<80>(std::to_string(value));
}

void draw_narrow_panel() {
  const int left = state.box_left, top = state.box_top;
  draw_path_line();
  title_text(left + 2, top + 1, enter_symbol);
  frame_text(left + 5, top + 1, "Select");
  frame_text(left + 2, top + 3, "Files: ");
  // Directories are in state.count but are not files, so they are taken off.
  frame_text(left + 9, top + 3, decimal(state.count - state.dir_count));
}

void draw_wide_panel() {
  const int left = state.box_left, right = state.box_right, top = state.box_top;
  // Clears the rows between frame and divider, so it must come before the texts, the path line
  // included.
  screen::clear_area(left + 1, top + 1, right - 1, state.divider_row - 1, settings.frame_fg,
                     settings.frame_bg);
  frame_text(left + 2, top + 3, "Matching files: ");
  frame_text(left + 18, top + 3, decimal(state.count - state.dir_count));
  Str<80> total = "Total bytes: ";
  total += decimal(state.total_bytes);
  // Set from the right edge, so the last digit keeps its place however long the total is, with one
  // blank before the frame.
  frame_text(right - total.length() - 1, top + 3, total);
  if (settings.help_enabled) {
    title_text(left + 2, top + 1, key_labels.help);
    frame_text(left + 3 + key_labels.help.length(), top + 1, "Help");
  }
  const int toggle_length = key_labels.toggle.length();
  // Centres the Enter symbol and "Select" between the outer texts, allowing for the toggle label's
  // length. With the box at 13 to 67 and "Space" as the label, x is 13 - 1 + 27 - 6 = 33.
  const int x = left - 1 + (right - left) / 2 - (toggle_length + 7) / 2;
  title_text(x, top + 1, enter_symbol);
  frame_text(x + 3, top + 1, "Select");
  if (settings.format_toggle_enabled) {
    // With the right edge at 67 and a label of 5, the label starts at 54 and "Toggle" at 60,
    // ending at 65.
    const int at = right - toggle_length - 8;
    title_text(at, top + 1, key_labels.toggle);
    frame_text(at + 1 + toggle_length, top + 1, "Toggle");
  }
  draw_path_line();
}

constexpr const char* month_names[] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                       "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};

// Date and time of a packed DOS value: "Mar 05,1994     9:07p".
Str<40> date_and_time(std::uint32_t packed) {
  // The lowest five bits hold the seconds, which are not shown. Year, month and day lie above hour
  // and minute, with years counted from 1980: 14 in the top bits is 1994.
  const unsigned minute = (packed >> 5) & 0x3F;
  const unsigned hour = (packed >> 11) & 0x1F;
  const unsigned day = (packed >> 16) & 0x1F;
  const unsigned month = (packed >> 21) & 0x0F;
  const unsigned year = 1980 + ((packed >> 25) & 0x7F);
  Str<40> text;
  // The month comes straight from the directory entry and may be 0, or above 12; the check keeps
  // the index inside the table.
  if (month >= 1 && month <= 12) text += month_names[month - 1];
  text += screen::right_justify(decimal(day), 2, '0');
  text += ',';
  text += decimal(year);
  text += "    ";
  // Noon to 12:59 is afternoon, so it takes "p" like the hours after it.
  text += screen::right_justify(decimal(hour > 12 ? hour - 12 : hour), 2, ' ');
  text += ':';
  text += screen::right_justify(decimal(minute), 2, '0');
  text += hour >= 12 ? 'p' : 'a';
  return text;
}

// One entry line at its place on the page, in the bar's colours or its own.
void draw_line(int position, const FileEntry& entry, bool bar) {
  // The page fills row by row. With 11 as the first shown and 5 columns, position 23 has d = 12:
  // column 2 and row 2, both from 0, so it starts 28 cells into the list on its third line.
  const int d = position - state.first_shown;
  const int column = state.box_left + 1 + (d % state.columns) * entry_width;
  const int row = state.divider_row + 1 + d / state.columns;
  std::uint8_t attr;
  if (bar) {
    attr = screen::compose_attr(settings.bar_fg, settings.bar_bg);
  } else if (entry.attr & platform::attr_directory) {
    attr = screen::compose_attr(settings.dir_fg, settings.list_bg);
  } else {
    attr = screen::compose_attr(settings.file_fg, settings.list_bg);
  }
  // Two characters wider than format_entry's result, for the blanks at both ends. They make the
  // bar reach past the text.
  Str<82> text = " ";
  text += format_entry(entry);
  text += ' ';
  screen::put_text(column, row, attr, text);
}

bool on_page(int position) {
  return position >= state.first_shown && position <= state.last_shown;
}

void help_row(int x, int row, std::string_view label, std::string_view text) {
  title_text(x + 4, row, label);
  frame_text(x + 7 + static_cast<int>(label.size()), row, text);
}

// In the order of SortMode, whose values start at 1, so the index is the mode less 1.
constexpr const char* mode_words[] = {" DOS", " NAME", " EXT", " SIZE", " TIME"};

} // namespace

// The result is at least 1 even for a setting of 0, since draw_line divides by the column count.
std::uint8_t entry_columns() {
  if (state.long_shown) return 1;
  return std::clamp<std::uint8_t>(settings.short_columns, 1, 5);
}

void compute_geometry() {
  const int rows = screen::screen_rows();
  // The width is the distance between the edges. Five short columns give 71, leaving 70 cells
  // between the frame lines, exactly 5 times 14; the long format's 54 leaves 53 for a line of 51
  // characters and two blanks.
  const int width = state.long_shown ? 54 : entry_columns() * entry_width + 1;
  const int left_column = settings.left_column;
  // A left column too far right is pulled back to 80 less the width: 40 becomes 26 in the long
  // format. Centred, that format starts at 13.
  const int left =
      left_column >= 1 && left_column <= 80 ? std::min(left_column, 80 - width) : (80 - width) / 2;
  state.box_left = left;
  state.box_right = left + width;
  state.page_rows = settings.list_rows >= 1 && settings.list_rows <= 23 ? settings.list_rows : 8;
  const int top_row = settings.top_row;
  int top = top_row >= 1 && top_row <= rows - 2 ? top_row : 5;
  const bool panel = settings.show_info_panel && top + 4 < rows - 2;
  // With the default row 5, a panel and 8 entry rows, the divider is at 9 and the bottom at 18, so
  // entries take rows 10 to 17.
  int divider = panel ? top + 4 : top;
  int bottom = divider + state.page_rows + 1;
  if (bottom > rows) {
    bottom = rows;
    divider = bottom - state.page_rows - 1;
    top = panel ? divider - 4 : divider;
  }
  state.box_top = top;
  state.divider_row = divider;
  state.box_bottom = bottom;
}

void draw_list_box() {
  const int left = state.box_left, right = state.box_right;
  const int top = state.box_top, bottom = state.box_bottom;
  // The clearing covers the frame's cells as well, so the frame is drawn after it, and the divider
  // last because its ends replace parts of the frame's sides.
  if (has_panel()) {
    screen::clear_area(left, top, right, state.divider_row - 1, settings.frame_fg,
                       settings.frame_bg);
    screen::clear_area(left, state.divider_row, right, bottom, settings.file_fg, settings.list_bg);
  } else {
    screen::clear_area(left, top, right, bottom, settings.file_fg, settings.list_bg);
  }
  const std::uint8_t style = settings.frame_style;
  if (style >= 5 && style <= 9) {
    screen::draw_box(left, top, right, bottom, settings.frame_fg, settings.frame_bg, style - 5);
    draw_shadow();
  } else {
    screen::draw_box(left, top, right, bottom, settings.frame_fg, settings.frame_bg, style);
  }
  if (has_panel()) draw_divider();
}

void draw_path_line() {
  Str<80> text = state.dir_path;
  text += state.mask;
  const int width = state.box_right - state.box_left;
  const bool panel = has_panel();
  if (text.length() > width - 2) {
    // The end of the path, with the mask, is what stays. In a panel 54 wide a text of 60
    // characters is cut to its last 50, from the eleventh on, behind the triangle that marks the
    // cut.
    const int keep = panel ? width - 4 : width - 3;
    Str<80> cut = std::string_view(&triangle, 1);
    cut += copy(text, text.length() - keep + 1, keep);
    text = cut;
  }
  frame_text(state.box_left + 2, panel ? state.box_top + 2 : state.box_top, text);
}

void draw_info_panel() {
  if (!has_panel()) {
    draw_path_line();
  } else if (state.columns < 3 && !state.long_shown) {
    draw_narrow_panel();
  } else {
    draw_wide_panel();
  }
}

void show_list_note(std::string_view text, bool blinking) {
  // Adding 128 to the foreground asks for blinking, as in the help window's heading.
  const std::uint8_t fg = settings.file_fg + (blinking ? 128 : 0);
  screen::put_text(state.box_left + 2, state.divider_row + 1,
                   screen::compose_attr(fg, settings.list_bg), text);
}

void clear_list_area() {
  screen::clear_area(state.box_left + 1, state.divider_row + 1, state.box_right - 1,
                     state.box_bottom - 1, settings.file_fg, settings.list_bg);
}

Str<4> attribute_letters(std::uint8_t attr) {
  // Each letter has a fixed place, so the column lines up: hidden with archive gives " H A".
  Str<4> letters = "    ";
  if (attr & platform::attr_read_only) letters.put(1, 'R');
  if (attr & platform::attr_hidden) letters.put(2, 'H');
  if (attr & platform::attr_system) letters.put(3, 'S');
  if (attr & platform::attr_archive) letters.put(4, 'A');
  return letters;
}

Str<80> format_entry(const FileEntry& entry) {
  Str<80> text = screen::left_justify(entry_name(entry), 12, ' ');
  // The short format is the padded name alone, 12 characters, to match entry_width.
  if (!state.long_shown) return text;
  if (entry.attr & platform::attr_directory) {
    text += screen::right_justify("<DIR>", 8, ' ');
  } else {
    text += screen::right_justify(decimal(entry.size), 8, ' ');
  }
  text += "    ";
  text += date_and_time(static_cast<std::uint32_t>(entry.time));
  text += "  ";
  text += attribute_letters(entry.attr);
  return text;
}

void draw_entry(int position) {
  if (on_page(position)) draw_line(position, *entry_at(position), false);
}

// Off the page this does nothing, and entry_at is not asked. Moving the bar takes draw_entry for
// the old position as well, since nothing here repaints it.
void draw_bar(int position) {
  if (on_page(position)) draw_line(position, *entry_at(position), true);
}

int entry_under(int column, int row) {
  const int line = row - state.divider_row - 1;
  const int offset = column - state.box_left - 1;
  if (line < 0 || line >= state.page_rows || offset < 0 || column >= state.box_right) return 0;
  const int position =
      state.first_shown + line * state.columns + (state.columns == 1 ? 0 : offset / entry_width);
  return position <= state.last_shown ? position : 0;
}

void draw_page() {
  // The last row of several columns may be only partly filled, and text from the page before would
  // stay in the cells after the last entry.
  if (state.columns > 1 && state.last_shown == state.count) {
    screen::clear_area(state.box_left + 1, state.box_bottom - 1, state.box_right - 1,
                       state.box_bottom - 1, settings.file_fg, settings.list_bg);
  }
  // One walk to the page, then along it, in the order of the view.
  const int last = std::min<int>(state.last_shown, state.count);
  FileEntry* node = state.first_shown <= last ? entry_at(state.first_shown) : nullptr;
  for (int position = state.first_shown; position <= last; ++position) {
    if (position != state.current) draw_line(position, *node, false);
    // A descending view walks the same list backwards, so one search for the first entry is
    // enough. After the last position node may be null, but it is not used again.
    node = state.ascending ? node->next : node->prev;
  }
  draw_bar(state.current);
}

void show_help() {
  const int rows = screen::screen_rows();
  const int x = state.box_left + 55 <= 80 ? state.box_left : 11;
  // The window is 14 rows high. When it would not fit below the box's top it is placed by the
  // screen height instead: on 25 rows at (25 - 14) / 2 - 1 = 4, ending at 17.
  const int y = state.box_top + 14 <= rows ? state.box_top : (rows - 14) / 2 - 1;
  const platform::HeapMark mark = platform::heap_mark();
  // The mark above must come first, so that releasing it frees this copy. Without memory for the
  // copy no help is shown, because the picture beneath could not be put back.
  std::uint16_t* saved = copy_screen();
  if (saved == nullptr) return;
  screen::draw_filled_box(x, y, x + 54, y + 13, settings.frame_fg, settings.frame_bg, 1);
  Str<80> current = " Current: ";
  if (state.sort_mode >= 1 && state.sort_mode <= 5) current += mode_words[state.sort_mode - 1];
  current += state.ascending ? " in ASCENDING order" : " in DESCENDING order";
  current += state.zoomed ? " (Zoomed) " : " (not zoomed) ";
  screen::write_between(x, x + 55, y + 13, settings.title_fg, settings.frame_bg, current);
  if (settings.sort_enabled) {
    help_row(x, y + 2, key_labels.dos_order, "sort in native DOS order");
    help_row(x, y + 3, key_labels.name, "sort alphabetically by file Name");
    help_row(x, y + 4, key_labels.extension, "sort alphabetically by file Extension");
    help_row(x, y + 5, key_labels.size, "sort by file Size");
    help_row(x, y + 6, key_labels.time, "sort by date/Time of file");
    help_row(x, y + 7, key_labels.order, "sort in ascending or descending Order");
  } else {
    screen::write_between(x, x + 55, y + 3, settings.frame_fg, settings.frame_bg,
                          "SORTING DISABLED");
  }
  if (settings.zoom_enabled) help_row(x, y + 9, key_labels.zoom, "toggle long/short box size");
  if (!settings.help_key.empty()) {
    // After a key of up to six characters, in the column of the other texts.
    title_text(x + 4, y + 10, settings.help_key);
    frame_text(x + 12, y + 10, settings.help_key_action);
  }
  if (settings.dir_change_enabled) {
    help_row(x, y + 11, key_labels.change_directory, "change to new drive/directory");
    help_row(x, y + 12, key_labels.parent, "backup to parent directory");
  }
  screen::write_between(x, x + 55, y, settings.frame_fg + 128, settings.frame_bg,
                        " press any key ... ");
  // The key closes the window and is dropped; it does not reach dispatch_key.
  screen::get_key();
  show_copy(saved);
  platform::heap_release(mark);
}

// A cell is two bytes, character and attribute, so 25 rows of 80 need 4000 bytes. Null means there
// was too little heap, and each caller has to check. The memory belongs to the heap mark the
// caller took before.
std::uint16_t* copy_screen() {
  const int cells = screen::screen_rows() * 80;
  const std::size_t bytes = static_cast<std::size_t>(cells) * 2;
  if (platform::heap_free() < bytes) return nullptr;
  auto* copy = static_cast<std::uint16_t*>(platform::heap_alloc(bytes));
  if (copy != nullptr) screen::copy_from_video({screen::video_base(), 0}, copy, cells);
  return copy;
}

void show_copy(const std::uint16_t* cells) {
  // The length comes from the present number of rows, so the screen must have as many rows as when
  // the copy was made.
  screen::copy_to_video(cells, {screen::video_base(), 0}, screen::screen_rows() * 80);
}

} // namespace picker
