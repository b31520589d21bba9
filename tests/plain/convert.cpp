/*
 * Drives the conversion of a whole input as a state machine over its lines. Each line is kept raw
 * in block_lines, upper-cased, tested for the markers and, inside a body, classified and passed to
 * the ingredient or direction code, which builds up the recipe. The end marker hands the finished
 * recipe to route_recipe, which picks one destination, and start_recipe clears the buffers. The
 * working state is at namespace level and outlives a call, so convert_recipes resets it before
 * reading.
 */
#include "tests/plain/convert.h"

#include "platform/console.h"
#include "platform/stop_signals.h"
#include "tests/plain/classify.h"
#include "tests/plain/diagnostics.h"
#include "tests/plain/directions.h"
#include "tests/plain/double_column.h"
#include "tests/plain/header_fields.h"
#include "tests/plain/ingredients.h"
#include "tests/plain/plain_line_reader.h"
#include "tests/plain/recipe.h"
#include "tests/plain/strings.h"

#include <array>
#include <cstdint>
#include <string>

namespace plain {

namespace {

// Within a recipe the states only move forward, and one line can pass through several, as the
// tests in convert_recipes run in this order. start_recipe goes back to the first.
enum ScanState : std::int16_t {
  seek_begin = 0,
  seek_title = 1,
  seek_keywords = 2,
  keywords_found = 3,
  in_body = 4,
};

// The record end of --end-line=short: the only one strict importers know.
constexpr std::string_view short_end_line = "-----";

// The state of one run.
Str<80> end_line;
Str<80> blank_line;
ScanState scan_state = seek_begin;
std::int32_t recipe_number = 0;
BlockLines block_lines;
RecipeBuffer recipe;
MeasureTable measure_table;
LineWork line;
LinePatterns patterns;

// Leaves recipe_number alone, as it counts through the whole run.
void start_recipe() {
  block_lines.count = 0;
  reset_recipe(recipe);
  scan_state = seek_begin;
}

void body_line_steps() {
  classify_line(line);
  normalise_line(line, patterns);
  find_servings(line, recipe.servings, recipe.servings_found);
  const bool heading = is_directions_heading(line);
  // This test needs the column and length of the previous line, so it must come before the update
  // at the end of this function.
  if (heading || follows_aligned_line(line, recipe)) {
    move_pending_lines(recipe, recipe_number);
    recipe.as_direction = true;
  }
  if (!heading) {
    if (is_ingredient_line(patterns, recipe.ingredients_closed))
      recipe.as_ingredient = true;
    else
      recipe.as_direction = true;
  }
  // The flags are requests: parse_ingredient_line and store_direction_line each clear their own
  // when done, so neither carries over to the next line.
  if (recipe.as_ingredient)
    parse_ingredient_line(line, patterns, recipe, measure_table, recipe_number);
  if (recipe.as_direction) store_direction_line(line, patterns, recipe, recipe_number);
  // Lines without letters leave both values as they are, so an empty line does not hide the
  // alignment of the text above it. For a direction line the length is the trimmed one set by
  // store_direction_line.
  if (patterns.first_letter > 0) {
    recipe.prev_letter_column = patterns.first_letter;
    recipe.prev_length = line.line_length;
  }
}

void write_console_line(std::string_view text, std::int32_t number) {
  platform::console::write_line(std::string(text) + std::to_string(number));
}

void write_meal_master_record(platform::TextFile& export_file) {
  finish_servings_line(recipe.servings, recipe.servings_found, recipe.servings_line());
  platform::write_line(export_file,
                       std::string(recipe.header_lines[0]) + " " + std::to_string(recipe_number));
  for (int i = 1; i < 6; ++i) platform::write_line(export_file, recipe.header_lines[i]);
  for (int i = 1; i <= recipe.ingredient_count; ++i) {
    const IngredientEntry& row = recipe.ingredient(i);
    // The quantity is seven wide and the measure two, which puts the measure in column 9 and the
    // text in column 12.
    Str<80> text = row.quantity;
    text += ' ';
    text += row.measure;
    text += ' ';
    text += row.text;
    platform::write_line(export_file, text);
  }
  write_direction_lines(export_file, recipe);
  platform::write_line(export_file, end_line);
}

// A recipe without a clean ingredient list: its raw block goes to a side
// file, created on first use.
void write_to_side_file(CreatedOnUse& side_file) {
  if (!plain::open_on_first_use(side_file, recipe_number)) return;
  for (int i = 0; i < block_lines.count; ++i)
    platform::write_line(side_file.file, block_lines.lines[i]);
}

void route_recipe(RunFiles& files) {
  // Counted before routing, so every destination shares one numbering that starts at 1.
  ++recipe_number;
  // Tested first because a recipe with a split column also has ingredient rows and would otherwise
  // fall through to the later branches.
  if (recipe.split_column > 0) {
    write_console_line("Suspected Qbook double column format ", recipe_number);
    write_two_column_recipe(files.two_column, recipe.split_column, block_lines);
    files.two_column_seen = true;
  } else if (recipe.ingredient_count == 0) {
    write_console_line("Recipe processed ", recipe_number);
    report_no_ingredients(recipe.title_line(), recipe_number);
    write_to_side_file(files.text_only);
  } else if (recipe.long_quantity_width > 7) {
    write_console_line("Recipe processed ", recipe_number);
    report_long_quantity(recipe.title_line(), recipe_number);
    write_to_side_file(files.too_long);
  } else {
    write_console_line("Recipe processed ", recipe_number);
    write_meal_master_record(files.export_file);
  }
}

// upcase_char of every code, so that a line is upper-cased by lookup.
const std::array<char, 256> upper_case = [] {
  std::array<char, 256> table{};
  for (int code = 0; code < 256; ++code) table[code] = upcase_char(static_cast<char>(code));
  return table;
}();

} // namespace

bool open_on_first_use(CreatedOnUse& file, std::int32_t recipe_number) {
  if (!file.opened)
    file.opened = platform::open_write(file.file, file.name, file.charset) == platform::io_ok;
  // A failed open is tried again at the next call, so one recipe can fail several times;
  // last_dropped makes it count once.
  if (!file.opened && file.last_dropped != recipe_number) {
    ++file.recipes_dropped;
    file.last_dropped = recipe_number;
  }
  return file.opened;
}

void convert_recipes(RunFiles& files) {
  const BoundLog log(files.log);
  files.log.charset = files.options.charset;
  // end_line closes each exported record: five dashes in the short form, otherwise 80.
  if (files.options.end_line == EndLine::short_dashes)
    end_line = short_end_line;
  else
    end_line = run_of_char('-', line_width);
  blank_line = run_of_char(' ', line_width);
  recipe = RecipeBuffer{};
  start_recipe();
  recipe_number = 0;
  files.two_column_seen = false;
  line = LineWork{};
  patterns = LinePatterns{};
  read_measure_table(files.measure, measure_table);

  // A stop is taken between lines: nothing of a recipe is written before its
  // end marker, so every file ends at a record boundary.
  LineReader input(files.input);
  // If the input ends inside a body, that last recipe is neither written nor counted, since only
  // an end marker routes it.
  while (!platform::stop_requested() && input.next_line(line.raw_line)) {
    if (platform::stop_requested()) break; // the line may be cut short
    if (line.raw_line == blank_line) line.raw_line = "";
    line.line_length = static_cast<std::int16_t>(line.raw_line.length());
    // Appended before the marker tests and before normalise_line edits raw_line, so the block
    // holds its begin and end lines and the text as read.
    block_lines.append(line.raw_line);
    line.upper_line = blank_line;
    for (int i = 0; i < line.raw_line.length(); ++i)
      line.upper_line.data[i] = upper_case[static_cast<std::uint8_t>(line.raw_line.data[i])];

    // An end marker met before the keywords line discards the block without counting it. The state
    // is then seek_begin, so the same line may also open the next recipe.
    if (pos("-END", line.upper_line) > 0) {
      if (scan_state == in_body) route_recipe(files);
      start_recipe();
    }
    if (scan_state == seek_begin && pos("-BEGIN", line.upper_line) > 0) scan_state = seek_title;
    if (scan_state == seek_title) {
      if (const int at = pos("TITLE:", line.upper_line); at > 0) {
        take_title(line, at, recipe.title_line());
        scan_state = seek_keywords;
      }
    }
    if (scan_state == seek_keywords) {
      if (const int at = pos("KEYWORDS:", line.upper_line); at > 0) {
        take_categories(line, at, recipe.categories_line());
        scan_state = keywords_found;
      }
    }
    if (scan_state == in_body) body_line_steps();
    // Comes after the body step so that the keywords line itself is not handled as body text; the
    // body starts with the next line.
    if (scan_state == keywords_found) scan_state = in_body;
  }
}

} // namespace plain
