/*
 * Turns a recipe that cannot be converted cleanly into one log line and two console lines. The
 * four public reports supply only the wording and the number; the log is tried first, and the
 * console lines appear even when it cannot be opened. Both truncation reports also rewrite the
 * caller's count, line and length, and share one flag, so a recipe cut for its ingredients gets no
 * second report for its directions while that flag stays set.
 */
#include "convert/diagnostics.h"

#include "convert/strings.h"
#include "platform/console.h"
#include "shell/console/console.h"
#include "shell/shared/shared.h"

#include <string>

namespace convert {

std::int16_t truncation_reported = 0;

namespace {

// Creates "ERRORS.TXT" on the first report of the run (a failure is retried
// by the next report), then writes the log line if the log is open.
void log_line(std::string_view title_line, std::string_view message, int number) {
  // The flag is tested first, so a log that is already open is not opened again by later reports.
  if (shell::log_opened == 0 && shell::open_for_writing(shell::log_file, "ERRORS.TXT"))
    shell::log_opened = 1;
  if (shell::log_opened != 1) return;
  // Only the log's copy of the title is trimmed; the messages therefore begin with their own
  // blanks to stand apart from it.
  std::string text(trim_blanks(title_line).view());
  text += message;
  text += std::to_string(number);
  platform::write_line(shell::log_file, text);
}

void report(std::string_view title_line, std::string_view log_message, int logged_number,
            std::string_view console_line) {
  log_line(title_line, log_message, logged_number);
  platform::console::write_line(title_line);
  platform::console::write_line(console_line);
}

void report_truncation(std::string_view title_line, std::int32_t recipe_number,
                       std::string_view log_message, std::string_view console_line,
                       std::int16_t item_number, std::int16_t& item_count,
                       std::int16_t& line_length, Str<80>& line) {
  // A repeated call leaves the caller's count, line and length as they were, so the caller must
  // itself cope with further surplus items.
  if (truncation_reported != 0) return;
  // The current recipe is not counted yet.
  report(title_line, log_message, recipe_number + 1, console_line);
  // Takes back the surplus item: with item_number 201 the count returns to 200.
  item_count = static_cast<std::int16_t>(item_number - 1);
  line = truncation_marker;
  // The length must follow the replaced text: 13 blanks and 16 characters give 29.
  line_length = static_cast<std::int16_t>(line.length());
  truncation_reported = 1;
}

} // namespace

void report_no_ingredients(std::string_view title_line, std::int32_t recipe_number) {
  report(title_line, "  No ingredients found or bad layout. ", recipe_number,
         "Warning, No ingredients found. " + std::to_string(recipe_number));
}

void report_long_quantity(std::string_view title_line, std::int32_t recipe_number) {
  report(title_line, "  Quantity longer then seven columns. ", recipe_number,
         "Quantity longer then seven columns. " + std::to_string(recipe_number));
}

void report_too_many_ingredients(std::string_view title_line, std::int32_t recipe_number,
                                 std::int16_t item_number, std::int16_t& item_count,
                                 std::int16_t& line_length, Str<80>& line) {
  report_truncation(title_line, recipe_number, " Too many Ingredients Truncating ",
                    "Too many Ingredients, truncating", item_number, item_count, line_length, line);
}

void report_too_many_direction_lines(std::string_view title_line, std::int32_t recipe_number,
                                     std::int16_t item_number, std::int16_t& item_count,
                                     std::int16_t& line_length, Str<80>& line) {
  report_truncation(title_line, recipe_number, " Truncating directions ",
                    "Too many lines for Directions, truncating", item_number, item_count,
                    line_length, line);
}

} // namespace convert
