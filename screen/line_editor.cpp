/*
 * Edits one line of text in place on the screen, key by key. read_line prepares the text and fits
 * the field on the screen, then edit_field saves the cursor, works on a copy of the text and
 * passes each key to handle_key until one ends the edit. A terminator key copies the result back
 * to the caller, whereas Esc leaves the caller's text alone. The settings, the last key and the
 * saved cursor are module state, reset by line_input_init.
 */
#include "screen/line_editor.h"

#include "platform/pc.h"
#include "screen/cursor.h"
#include "screen/strings.h"
#include "screen/video.h"

namespace screen {

namespace {

constexpr int max_text = 80;
constexpr int beep_hertz = 500;
constexpr int beep_ms = 50;

LineEditSettings settings;
KeyCode end_key = 0;

// The cursor as it was when the edit started, put back at its end.
std::uint8_t saved_column = 1, saved_row = 1, saved_start = 0, saved_end = 0;

// position is 1-based and stays within the width; it may stand one past the last character, where
// the next one is added. text is a working copy, so an edit can be dropped without touching the
// caller's string.
struct FieldEditor {
  std::uint8_t column = 1, row = 1, width = 0;
  std::uint8_t fg = 0, bg = 0;
  Str<255> text;
  std::uint8_t position = 1;
  bool insert_mode = false;
  bool done = false;
};

void error_beep() {
  platform::sound(beep_hertz);
  platform::delay(beep_ms);
  platform::no_sound();
}

void place_field_cursor(const FieldEditor& f) {
  place_cursor(f.column + f.position - 1, f.row);
}

// The text padded to the field's width (a longer text is shown whole).
void draw_field(const FieldEditor& f, std::string_view text) {
  // The padding also wipes cells that a deletion has just freed, since the whole field is drawn
  // again each time.
  Str<255> shown = text;
  if (shown.length() < f.width) shown.append(repeated(settings.pad_char, f.width - shown.length()));
  put_text(f.column, f.row, compose_attr(f.fg, f.bg), shown);
}

void redraw(const FieldEditor& f) {
  draw_field(f, f.text);
  place_field_cursor(f);
}

void set_mode_cursor(bool insert_mode) {
  if (insert_mode)
    set_half_cursor();
  else
    set_line_cursor();
}

void put_character(FieldEditor& f, char c) {
  if (f.width == 0) return; // no cell to take it
  if (f.insert_mode) {
    if (f.text.length() >= f.width) return; // a full field takes nothing
    insert(std::string_view(&c, 1), f.text, f.position);
  } else {
    // Overwriting is a delete and an insert at the same place, so the length grows only when
    // typing past the end of the text.
    del(f.text, f.position, 1);
    insert(std::string_view(&c, 1), f.text, f.position);
  }
  // In the last cell the cursor stays put, so further typing in overwrite mode keeps replacing
  // that cell.
  if (f.position < f.width) ++f.position;
  redraw(f);
}

// Acts on one key; returns true when it ended the edit.
bool handle_key(FieldEditor& f, KeyCode key, Str<255>& caller_text) {
  // Looked up before the editing keys, so a key in this table ends the edit even if it has a case
  // below.
  if (settings.terminator_keys[key]) {
    caller_text = f.text;
    return true;
  }
  switch (key) {
  case key_right:
  case key_mouse_right:
    // With 3 characters in a field of 10, the cursor can go as far as position 4, just after the
    // text.
    if (f.position < f.width && f.position <= f.text.length()) {
      ++f.position;
      place_field_cursor(f);
    }
    break;
  case key_left:
  case key_mouse_left:
    if (f.position > 1) {
      --f.position;
      place_field_cursor(f);
    }
    break;
  case key_home:
    f.position = 1;
    place_field_cursor(f);
    break;
  case key_end:
    if (f.position < f.width) {
      f.position =
          static_cast<std::uint8_t>(f.text.length() < f.width ? f.text.length() + 1 : f.width);
    }
    place_field_cursor(f);
    break;
  case key_ins:
    f.insert_mode = !f.insert_mode;
    set_mode_cursor(f.insert_mode);
    break;
  case key_del:
    if (f.position <= f.text.length()) {
      del(f.text, f.position, 1);
      redraw(f);
    }
    break;
  case key_backspace:
    if (f.position > 1) {
      --f.position;
      del(f.text, f.position, 1);
      redraw(f);
    }
    break;
  case key_alt_d:
    f.text = "";
    f.position = 1;
    redraw(f);
    break;
  // Ends the edit without copying f.text out, so the caller's text stays as it was passed in.
  case key_esc: return true;
  // Taken silently; in the default branch, moving the mouse up or down would beep.
  case key_mouse_up:
  case key_mouse_down: break;
  default:
    if (key >= 32 && key <= 126)
      put_character(f, static_cast<char>(key));
    else
      error_beep();
  }
  return false;
}

} // namespace

const LineEditSettings& line_edit_settings() {
  return settings;
}
KeyCode last_edit_key() {
  return end_key;
}

void edit_field(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t fg,
                std::uint8_t bg, Str<255>& text) {
  FieldEditor f;
  f.column = column;
  f.row = row;
  f.width = width;
  f.fg = fg;
  f.bg = bg;
  f.text = copy(text, 1, width);
  // Starts after the text, or on its last character when the field is full: in a width of 10, 3
  // characters give position 4 and 10 give 10.
  f.position =
      static_cast<std::uint8_t>(f.text.length() < width ? f.text.length() + 1 : f.text.length());
  f.insert_mode = settings.insert_at_start;
  f.done = false;
  // Must come before set_mode_cursor, which changes the shape that is to be restored.
  find_cursor(saved_column, saved_row, saved_start, saved_end);
  set_mode_cursor(f.insert_mode);
  redraw(f);

  KeyCode key = 0;
  while (!f.done) {
    key = get_key();
    // Letters are folded before the terminator lookup, so the table and last_edit_key see capitals
    // only.
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
    f.done = handle_key(f, key, text);
  }

  end_key = key;
  // Draws the caller's text, not the working copy: after Esc this brings the old text back on the
  // screen.
  draw_field(f, text);
  place_cursor(saved_column, saved_row);
  set_cursor_shape(saved_start, saved_end);
}

void read_line(std::uint8_t column, std::uint8_t row, std::uint8_t width, Str<255>& text) {
  // Done on the caller's own string, so the capitals and the cut to 80 remain even after Esc.
  text = copy(upper_case(text), 1, max_text);
  if (row < 1 || row > screen_rows()) row = 2;
  if (column == 0) column = 2;
  // Moves a field left if it reaches too far: column 60 with width 30 becomes column 50, covering
  // 50 to 79.
  if (column + width > max_text) column = static_cast<std::uint8_t>(max_text - width);
  edit_field(column, row, width, settings.field_fg, settings.field_bg, text);
}

void line_input_init() {
  settings = LineEditSettings{};
  // Enter has no case of its own in handle_key; it ends an edit only through this table.
  settings.terminator_keys.set(key_enter);
  end_key = 0;
  saved_column = 1;
  saved_row = 1;
  saved_start = 0;
  saved_end = 0;
}

} // namespace screen
