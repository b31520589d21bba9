#include "convert/convert.h"

#include "convert/classify.h"
#include "convert/diagnostics.h"
#include "convert/directions.h"
#include "convert/double_column.h"
#include "convert/header_fields.h"
#include "convert/ingredients.h"
#include "convert/line_walks.h"
#include "convert/recipe.h"
#include "convert/strict_record.h"
#include "convert/strings.h"
#include "platform/console.h"
#include "platform/host_events.h"
#include "platform/stop_signals.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

namespace convert {

namespace {

enum ScanState : std::int16_t {
  seek_begin = 0,
  seek_title = 1,
  seek_keywords = 2,
  in_body = 3,
};

// The record end of --end-line=short: the only one strict importers know.
constexpr std::string_view short_end_line = "-----";

// The state of one run.
struct Run {
  RunFiles& files;
  Walk walk;
  Str<80> end_line;
  ScanState scan_state = seek_begin;
  std::int32_t recipe_number = 0;
  BlockLines block_lines;
  RecipeBuffer recipe;
  MeasureTable measure_table;
  LineWork line;
  LinePatterns patterns;
};

void start_recipe(Run& run) {
  run.block_lines.clear();
  reset_recipe(run.recipe);
  run.scan_state = seek_begin;
}

void body_line_steps(Run& run) {
  LineWork& line = run.line;
  LinePatterns& patterns = run.patterns;
  RecipeBuffer& recipe = run.recipe;
  normalise_line(line, patterns);
  find_servings(line, recipe.servings, recipe.servings_found);
  const bool heading = is_directions_heading(line);
  if (heading || follows_aligned_line(line, recipe)) {
    move_pending_lines(recipe, run.recipe_number);
    recipe.as_direction = true;
  }
  if (!heading) {
    if (is_ingredient_line(patterns, recipe.ingredients_closed))
      recipe.as_ingredient = true;
    else
      recipe.as_direction = true;
  }
  if (recipe.as_ingredient)
    parse_ingredient_line(line, patterns, recipe, run.measure_table, run.recipe_number);
  if (recipe.as_direction) store_direction_line(line, patterns, recipe, run.recipe_number);
  if (patterns.first_letter > 0) {
    recipe.prev_letter_column = patterns.first_letter;
    recipe.prev_length = line.line_length;
  }
}

// The markers of a recipe's head, in order; one line may hold several. The
// body starts at the line after "KEYWORDS:".
void head_line_steps(Run& run) {
  if (run.scan_state == seek_begin && find_upper<"-BEGIN">(run.line) > 0)
    run.scan_state = seek_title;
  if (run.scan_state == seek_title) {
    if (const int at = find_upper<"TITLE:">(run.line); at > 0) {
      take_title(run.line, at, run.recipe.title_line());
      run.scan_state = seek_keywords;
    }
  }
  if (run.scan_state == seek_keywords) {
    if (const int at = find_upper<"KEYWORDS:">(run.line); at > 0) {
      take_categories(run.line, at, run.recipe.categories_line());
      run.scan_state = in_body;
    }
  }
}

// The text and the number as one console line: one call, not one for each.
void write_console_line(std::string_view text, std::int32_t number) {
  Str<80> console_line = text;
  console_line += Decimal(number).view();
  platform::console::write_line(console_line);
}

// An ingredient row as a line: quantity, a space, measure, a space and text,
// formatted from out on; gives the line's end. Each field is copied whole,
// then the line goes on after its length.
constexpr std::size_t row_line_width = decltype(IngredientEntry::quantity)::capacity + 1 +
                                       decltype(IngredientEntry::measure)::capacity + 1 +
                                       decltype(IngredientEntry::text)::capacity;

char* format_row(const IngredientEntry& row, char* out) {
  out = platform::put_whole(row.quantity, out);
  *out++ = ' ';
  out = platform::put_whole(row.measure, out);
  *out++ = ' ';
  return platform::put_whole(row.text, out);
}

// The record header line: the header text, a space and the recipe number,
// formatted from out on; gives the line's end.
constexpr std::size_t record_header_width =
    std::remove_extent_t<decltype(RecipeBuffer::header_lines)>::capacity + 1 +
    std::numeric_limits<std::int32_t>::digits10 + 2; // the digits and a sign

char* format_record_header(const Run& run, char* out) {
  out = platform::put_whole(run.recipe.header_lines[0], out);
  *out++ = ' ';
  const Decimal number(run.recipe_number);
  return std::copy(number.view().begin(), number.view().end(), out);
}

void write_meal_master_record(Run& run) {
  platform::TextFile& export_file = run.files.export_file;
  RecipeBuffer& recipe = run.recipe;
  finish_servings_line(recipe.servings, recipe.servings_found, recipe.servings_line());
  if (run.files.options.strict) {
    char header_line[record_header_width];
    write_strict_record(export_file, recipe,
                        {header_line, static_cast<std::size_t>(
                                          format_record_header(run, header_line) - header_line)},
                        run.end_line);
    return;
  }
  platform::write_line_formatted<record_header_width>(
      export_file, [&](char* out) { return format_record_header(run, out); });
  for (int i = 1; i < 6; ++i) platform::write_line(export_file, recipe.header_lines[i]);
  for (int i = 1; i <= recipe.ingredient_count; ++i) {
    const IngredientEntry& row = recipe.ingredient(i);
    platform::write_line_formatted<row_line_width>(export_file,
                                                   [&](char* out) { return format_row(row, out); });
  }
  write_direction_lines(export_file, recipe);
  platform::write_line(export_file, run.end_line);
}

// A recipe without a clean ingredient list: its raw block goes to a side
// file, created on first use.
void write_to_side_file(const Run& run, CreatedOnUse& side_file) {
  if (!open_on_first_use(side_file, run.recipe_number)) return;
  for (int i = 0; i < run.block_lines.count(); ++i)
    platform::write_line(side_file.file, run.block_lines.lines[i]);
}

void route_recipe(Run& run) {
  RunFiles& files = run.files;
  const RecipeBuffer& recipe = run.recipe;
  const std::int32_t recipe_number = ++run.recipe_number;
  if (recipe.split_column > 0) {
    write_console_line("Suspected Qbook double column format ", recipe_number);
    write_two_column_recipe(files.two_column, recipe.split_column, run.block_lines);
    files.two_column_seen = true;
  } else if (recipe.ingredient_count == 0) {
    write_console_line("Recipe processed ", recipe_number);
    report_no_ingredients(recipe.title_line(), recipe_number);
    write_to_side_file(run, files.text_only);
  } else if (recipe.long_quantity_width > quantity_width) {
    write_console_line("Recipe processed ", recipe_number);
    report_long_quantity(recipe.title_line(), recipe_number);
    write_to_side_file(run, files.too_long);
  } else {
    write_console_line("Recipe processed ", recipe_number);
    write_meal_master_record(run);
  }
}

} // namespace

bool open_on_first_use(CreatedOnUse& file, std::int32_t recipe_number) {
  if (!file.opened)
    file.opened = platform::open_write(file.file, file.name, file.charset) == platform::io_ok;
  if (!file.opened && file.last_dropped != recipe_number) {
    ++file.recipes_dropped;
    file.last_dropped = recipe_number;
  }
  return file.opened;
}

void convert_recipes(RunFiles& files) {
  const BoundLog log(files.log);
  files.log.charset = files.options.charset;
  files.two_column_seen = false;
  // Its buffers are too large for the stack.
  const auto run = std::make_unique<Run>(files, walk_of_run());
  if (files.options.end_line == EndLine::short_dashes)
    run->end_line = short_end_line;
  else
    run->end_line = run_of_char('-', line_width);
  start_recipe(*run);
  read_measure_table(files.measure, run->measure_table);

  // A stop is taken between lines: nothing of a recipe is written before its
  // end marker, so every file ends at a record boundary.
  LineWork& line = run->line;
  while (!platform::stop_requested() && platform::read_next_line(files.input, line.raw_line)) {
    if (platform::stop_requested()) break; // the line may be cut short
    take_line(line, run->walk, run->block_lines.next_line());

    if (find_upper<"-END">(line) > 0) {
      if (run->scan_state == in_body) route_recipe(*run);
      start_recipe(*run);
      platform::serve_host_events(); // a resized terminal is redrawn between records
    }
    if (run->scan_state == in_body)
      body_line_steps(*run);
    else
      head_line_steps(*run);
  }
}

} // namespace convert
