// The page of the list box and the highlight bar: every movement key, the
// format toggle and the zoom.
//
// Invariants after every key: first_shown starts a row (1, 1 + columns, ...),
// last_shown = min(first_shown + page - 1, count), and
// first_shown <= current <= last_shown.
#include "picker/internal.h"
#include "screen/cursor.h"
#include "screen/keys.h"

#include <algorithm>

namespace picker {

namespace {

// Entries on a full page, for instance 24 with 3 columns and 8 rows; the result follows every
// change of columns or page_rows.
int page() {
  return state.columns * state.page_rows;
}

bool on_first_row() {
  return state.current <= state.columns;
}
// True when no entry lies directly below the bar, which can happen a row early: with 7 entries in
// 3 columns, position 5 counts, since 5 + 3 > 7.
bool on_last_row() {
  return state.current + state.columns > state.count;
}
bool at_row_start() {
  // One column needs its own test because a remainder by 1 is 0, never 1.
  return state.columns == 1 || state.current % state.columns == 1;
}
bool at_row_end() {
  return state.current % state.columns == 0;
}

void set_current(int position) {
  state.current = static_cast<std::int16_t>(position);
}
void set_first(int position) {
  state.first_shown = static_cast<std::int16_t>(position);
}

void scroll_down_row() {
  set_first(state.first_shown + state.columns);
  fit_last_shown();
  draw_page();
}

void scroll_up_row() {
  set_first(state.first_shown - state.columns);
  fit_last_shown();
  draw_page();
}

void go_end_page() {
  // Correct for one column only, where a row is one entry; key_end calls it only then, and only
  // when entries remain below the page, so the result stays above 1.
  set_first(state.count - state.page_rows + 1);
  state.last_shown = static_cast<std::int16_t>(state.count);
  set_current(state.count);
  draw_page();
}

// The bar one step on (by `step` positions); the page scrolls a row when the
// bar leaves it.
void step_forward(int step) {
  draw_entry(state.current);
  set_current(state.current + step);
  if (state.current > state.last_shown) {
    // One row is enough, as a step is 1 or a full row. The callers must rule out a step past the
    // last entry.
    scroll_down_row();
  } else {
    draw_bar(state.current);
  }
}

void step_back(int step) {
  draw_entry(state.current);
  set_current(state.current - step);
  if (state.current < state.first_shown) {
    scroll_up_row();
  } else {
    draw_bar(state.current);
  }
}

void to_first_entry() {
  // On the first page only the bar moves; from a later page the list has to be repaged.
  if (state.first_shown == 1) {
    move_bar(1);
  } else {
    go_home();
  }
}

void key_home() {
  if (state.columns == 1) {
    to_first_entry();
  } else if (!at_row_start()) {
    move_bar(state.current - (state.current - 1) % state.columns);
  }
}

void key_end() {
  if (state.columns == 1) {
    if (state.count > state.last_shown) {
      go_end_page();
    } else {
      move_bar(state.count);
    }
  } else if (!at_row_end()) {
    // With 3 columns, position 4 goes to 4 + 3 - 1 = 6; last_shown caps it when the last row is
    // short.
    move_bar(std::min<int>(state.current + state.columns - state.current % state.columns,
                           state.last_shown));
  }
}

void key_ctrl_end() {
  if (state.current == state.count) return;
  if (state.last_shown == state.count) {
    move_bar(state.count);
    return;
  }
  state.last_shown = static_cast<std::int16_t>(state.count);
  anchor_last_page();
  set_current(state.count);
  draw_page();
}

void key_page_up() {
  if (state.current == 1) return;
  if (state.first_shown > 1) {
    set_first(std::max(state.first_shown - page(), 1));
    fit_last_shown();
  }
  // Bar and page move by the same amount, so the bar keeps its screen row until the top cuts the
  // move short. With 8 rows in one column, page 13 to 20 and bar 19 become 5 to 12 and 11, then 1
  // to 8 and 3.
  set_current(std::max(state.current - page(), 1));
  draw_page();
}

void key_page_down() {
  if (state.current == state.count) return;
  if (state.last_shown == state.count) {
    move_bar(state.last_shown);
    return;
  }
  // Worked out in int: a page past the last entry may lie beyond the 16-bit
  // positions.
  set_first(state.first_shown + page());
  const int last = state.last_shown + page();
  int current = state.current + page();
  if (last > state.count) {
    state.last_shown = static_cast<std::int16_t>(state.count);
    // The last page is pulled back to stay full: with 20 entries, 8 rows and one column, paging
    // down from 9 to 16 gives 13 to 20, and a bar at 11 lands on 19.
    anchor_last_page();
    while (current < state.first_shown) current += state.columns;
    current = std::min<int>(current, state.last_shown);
  } else {
    state.last_shown = static_cast<std::int16_t>(last);
  }
  set_current(current);
  draw_page();
}

// The box, its panel and the page drawn anew (over the saved screen).
void redraw_box() {
  draw_list_box();
  draw_info_panel();
  draw_page();
}

void stretch_to(int bottom) {
  state.box_bottom = static_cast<std::uint8_t>(bottom);
  // The list rows lie strictly between divider and bottom edge: divider 5 and bottom 14 leave 8.
  // normal_bottom stays untouched, so toggle_zoom can return to it.
  state.page_rows = static_cast<std::uint8_t>(state.box_bottom - state.divider_row - 1);
}

} // namespace

void fit_last_shown() {
  state.last_shown =
      static_cast<std::int16_t>(std::min<int>(state.first_shown + page() - 1, state.count));
}

void anchor_last_page() {
  // Needs last_shown set and enough entries to fill the rows, or first_shown would drop below 1.
  // With 3 columns, 8 rows and last_shown 50, the last row starts at 49 and the page at 49 - 21 =
  // 28.
  const int row_start = state.last_shown - (state.last_shown - 1) % state.columns;
  set_first(row_start - state.columns * (state.page_rows - 1));
}

void go_home() {
  set_first(1);
  fit_last_shown();
  set_current(1);
  draw_page();
}

void move_key(std::uint8_t code) {
  switch (code) {
  case screen::key_down:
  case screen::key_mouse_down:
    // step_forward and step_back check no list bounds, so the tests here keep the bar between 1
    // and count.
    if (!on_last_row()) step_forward(state.columns);
    break;
  case screen::key_up:
  case screen::key_mouse_up:
    if (!on_first_row()) step_back(state.columns);
    break;
  case screen::key_right:
    if (state.current != state.count) step_forward(1);
    break;
  case screen::key_left:
    if (state.current != 1) step_back(1);
    break;
  case screen::key_mouse_right:
    // Sideways wheel moves stay within the row, unlike the cursor keys, which run on into the next
    // one; a short last row ends at last_shown.
    if (!at_row_end() && state.current != state.last_shown) move_bar(state.current + 1);
    break;
  case screen::key_mouse_left:
    if (!at_row_start()) move_bar(state.current - 1);
    break;
  case screen::key_home: key_home(); break;
  case screen::key_end: key_end(); break;
  case screen::key_ctrl_home:
    if (state.current != 1) to_first_entry();
    break;
  case screen::key_ctrl_end: key_ctrl_end(); break;
  case screen::key_pgup: key_page_up(); break;
  case screen::key_pgdn: key_page_down(); break;
  }
}

// Never scrolls, so the position must already be on the page. The old entry is redrawn before
// current changes, while its position is still known.
void move_bar(int position) {
  draw_entry(state.current);
  set_current(position);
  draw_bar(state.current);
}

void toggle_format() {
  state.long_shown = !state.long_shown;
  state.columns = entry_columns();
  show_copy(state.screen_copy);
  compute_geometry();
  // Comes after compute_geometry so that the zoomed bottom and its row count are the ones in force
  // when the page is sought.
  if (state.zoomed) stretch_to(settings.zoom_bottom);
  // The page that holds the bar.
  set_first(1);
  for (;;) {
    const int last = state.first_shown + page() - 1; // may lie beyond the 16-bit positions
    state.last_shown = static_cast<std::int16_t>(std::min<int>(last, state.count));
    // Keeps the last page full, as paging down does: 20 entries in one column of 8 rows give 1 to
    // 8, 9 to 16, then 13 to 20. A list shorter than a page stays at 1.
    if (last > state.count && state.count >= page()) anchor_last_page();
    if (state.current >= state.first_shown && state.current <= state.last_shown) break;
    set_first(state.first_shown + page());
  }
  redraw_box();
}

void toggle_zoom() {
  if (state.zoomed) {
    show_copy(state.screen_copy);
    state.zoomed = false;
    stretch_to(state.normal_bottom);
    fit_last_shown();
    // first_shown is kept, so the smaller page may end above the bar: shrinking from 18 rows to 8
    // in one column with first_shown 1 moves a bar at 15 to 8.
    if (state.current > state.last_shown) set_current(state.last_shown);
    redraw_box();
    return;
  }
  const int bottom = settings.zoom_bottom;
  // Zoom is refused when it would not make the box taller or would run off the screen.
  if (bottom <= state.box_bottom || bottom > screen::screen_rows()) return;
  show_copy(state.screen_copy);
  state.zoomed = true;
  stretch_to(bottom);
  fit_last_shown();
  redraw_box();
}

} // namespace picker
