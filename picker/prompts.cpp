// The picker's two prompts (a new drive or directory, a typed file name) and
// what a typed name leads to.
#include "picker/internal.h"
#include "screen/line_editor.h"
#include "screen/video.h"

namespace picker {

namespace {

constexpr int field_width = 53;

// Edits text in a double-framed box with a title at the top of the list box
// (and a footer at its bottom, when there is one), over a copy of the screen
// that is put back afterwards. False when the heap cannot hold the copy: then
// nothing is shown and text is unchanged.
bool edit_in_box(std::string_view title, Str<255>& text, std::string_view footer = {}) {
  const platform::HeapMark mark = platform::heap_mark();
  std::uint16_t* saved = copy_screen();
  if (saved == nullptr) return false;
  const int x = state.box_left + 55 > 80 ? 11 : state.box_left;
  const int top = state.box_top;
  screen::draw_filled_box(x, top, x + 54, top + 2, settings.frame_fg, settings.frame_bg, 2);
  screen::write_between(x, x + 55, top, settings.title_fg, settings.frame_bg, title);
  if (!footer.empty())
    screen::write_between(x, x + 55, top + 2, settings.title_fg, settings.frame_bg, footer);
  screen::read_line(x + 1, top + 1, field_width, text);
  show_copy(saved);
  platform::heap_release(mark);
  return true;
}

bool has_wildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

// The title of the name box over a directory that cannot be listed, with
// the reason cut to fit inside the frame.
Str<80> unlisted_title() {
  Str<80> text = "  Directory cannot be listed: ";
  text += state.list_failure;
  Str<80> title = copy(text, 1, field_width - 2);
  title += "  ";
  return title;
}

enum class Typed { nothing, listed, named };

// A typed name: a bare drive gets "*.*"; a wildcard or a directory ending in
// a separator is listed; any other name becomes the result, with the listed
// directory in front when it has no drive or directory of its own.
Typed take_typed_name(Str<80> typed) {
  if (typed.empty()) return Typed::nothing;
  if (typed.view().back() == ':') typed += "*.*";
  const std::string_view text = typed.view();
  if (has_wildcard(text) || is_separator(text.back())) {
    state.pattern = typed;
    split_pattern();
    new_listing();
    return Typed::listed;
  }
  if (text.find_first_of("\\/:") != std::string_view::npos) {
    state.result = typed;
    return Typed::named;
  }
  return take_file(typed.view()) ? Typed::named : Typed::nothing;
}

} // namespace

void ask_directory() {
  const Str<80> kept_dir = state.dir_path;
  const Str<80> kept_mask = state.mask;
  Str<255> text = state.dir_path;
  text += state.mask;
  if (!edit_in_box("  Directory of Files  ", text)) return;
  if (screen::last_edit_key() == screen::key_esc) return;
  state.pattern = text;
  split_pattern();
  new_listing();
  if (state.count == 0) {
    error_tone();
    state.dir_path = kept_dir;
    state.mask = kept_mask;
    new_listing();
  }
}

Str<80> ask_file_name(char first_key) {
  Str<255> text;
  if (first_key != 0) text = std::string_view(&first_key, 1);
  Str<80> title = first_key != 0 ? "  Enter filename (or Esc)  " : "  No files  - enter filename  ";
  std::string_view footer;
  if (first_key == 0 && !state.list_failure.empty()) {
    title = unlisted_title();
    footer = "  enter filename  ";
  }
  if (!edit_in_box(title, text, footer)) return {};
  if (screen::last_edit_key() == screen::key_esc) return {};
  return text;
}

bool typed_entry(char key) {
  return take_typed_name(ask_file_name(key)) == Typed::named;
}

int no_files_prompt() {
  const Str<80> typed = ask_file_name(0);
  state.result = typed;
  if (typed.empty()) return prompt_empty;
  return take_typed_name(typed) == Typed::named ? prompt_done : prompt_again;
}

} // namespace picker
