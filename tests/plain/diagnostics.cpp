/*
 * Reports problems with a recipe, each as one line in the log and two on the console. The log is
 * reached through a namespace-level pointer that a BoundLog sets for its lifetime, so one must be
 * alive before any report is made. The truncation reports also change the caller's line and count,
 * putting a marker in place of the surplus text.
 */
#include "tests/plain/diagnostics.h"

#include "platform/console.h"
#include "tests/plain/strings.h"

#include <cassert>
#include <string>

namespace plain {

namespace {

// Not owned; null while no BoundLog exists.
CreatedOnUse* bound_log = nullptr;

// Creates the log on the first report of the run (a failure is retried by
// the next report), then writes the log line if the log is open.
void log_line(std::string_view title_line, std::string_view message, int number) {
  assert(bound_log != nullptr);
  if (!plain::open_on_first_use(*bound_log, number)) return;
  std::string text(trim_blanks(title_line).view());
  text += message;
  text += std::to_string(number);
  platform::write_line(bound_log->file, text);
}

// The console lines are written even when the log cannot be opened.
void report(std::string_view title_line, std::string_view log_message, int logged_number,
            std::string_view console_line) {
  log_line(title_line, log_message, logged_number);
  platform::console::write_line(title_line);
  platform::console::write_line(console_line);
}

void report_truncation(RecipeBuffer& recipe, std::int32_t recipe_number,
                       std::string_view log_message, std::string_view console_line,
                       std::int16_t item_number, std::int16_t& item_count,
                       std::int16_t& line_length, Str<80>& line) {
  // One flag serves ingredients and directions, so a recipe gets a single truncation report. On
  // this early return the caller's count and line stay untouched.
  if (recipe.truncation_reported) return;
  // The current recipe is not counted yet.
  report(recipe.title_line(), log_message, recipe_number + 1, console_line);
  // Takes the count back to the limit: item 201 of the directions gives 200.
  item_count = static_cast<std::int16_t>(item_number - 1);
  line = truncation_marker;
  line_length = static_cast<std::int16_t>(line.length());
  recipe.truncation_reported = true;
}

} // namespace

// Keeps the previous binding so that nested objects restore it in reverse order. The log must
// outlive this object.
BoundLog::BoundLog(CreatedOnUse& log) : outer_(bound_log) {
  bound_log = &log;
}

BoundLog::~BoundLog() {
  bound_log = outer_;
}

// route_recipe has already counted the recipe, so its number is used as it is, without the 1 that
// report_truncation adds.
void report_no_ingredients(std::string_view title_line, std::int32_t recipe_number) {
  report(title_line, "  No ingredients found or bad layout. ", recipe_number,
         "Warning, No ingredients found. " + std::to_string(recipe_number));
}

void report_long_quantity(std::string_view title_line, std::int32_t recipe_number) {
  report(title_line, "  Quantity longer then seven columns. ", recipe_number,
         "Quantity longer then seven columns. " + std::to_string(recipe_number));
}

void report_too_many_ingredients(RecipeBuffer& recipe, std::int32_t recipe_number,
                                 std::int16_t item_number, std::int16_t& item_count,
                                 std::int16_t& line_length, Str<80>& line) {
  report_truncation(recipe, recipe_number, " Too many Ingredients Truncating ",
                    "Too many Ingredients, truncating", item_number, item_count, line_length, line);
}

void report_too_many_direction_lines(RecipeBuffer& recipe, std::int32_t recipe_number,
                                     std::int16_t item_number, std::int16_t& item_count,
                                     std::int16_t& line_length, Str<80>& line) {
  report_truncation(recipe, recipe_number, " Truncating directions ",
                    "Too many lines for Directions, truncating", item_number, item_count,
                    line_length, line);
}

} // namespace plain
