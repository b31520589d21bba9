#include "convert/strict_record.h"

#include "convert/directions.h"
#include "convert/header_fields.h"
#include "convert/ingredients.h"
#include "convert/strings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace convert {

namespace strict {

namespace {

constexpr std::size_t tab_stop = 8;

bool is_control(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return code < 32 || code == 127;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the run of digits at the start of text.
std::size_t digits_at(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && is_digit(text[length])) ++length;
  return length;
}

// The length of digits, the separator and what tail finds (its length) at
// the start of text; 0 when that is not there.
template <typename Tail> std::size_t joined_at(std::string_view text, char separator, Tail tail) {
  const std::size_t whole = digits_at(text);
  if (whole == 0 || whole == text.size() || text[whole] != separator) return 0;
  const std::size_t rest = tail(text.substr(whole + 1));
  return rest == 0 ? 0 : whole + 1 + rest;
}

// The length of "a/b", "i.d" and "i a/b" at the start of text; 0 when it is
// none.
std::size_t fraction_at(std::string_view text) {
  return joined_at(text, '/', digits_at);
}
std::size_t decimal_at(std::string_view text) {
  return joined_at(text, '.', digits_at);
}
std::size_t mixed_number_at(std::string_view text) {
  return joined_at(text, ' ', fraction_at);
}

// The value of a run of digits, of its first 18 (more do not fit).
std::uint64_t value_of(std::string_view digits) {
  std::uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + std::min<std::size_t>(digits.size(), 18), value);
  return value;
}

std::string joined(std::string_view first, std::string_view second) {
  if (first.empty()) return std::string(second);
  if (second.empty()) return std::string(first);
  std::string both(first);
  both += ' ';
  both += second;
  return both;
}

// Without blanks at either end: blanks only, and of any length (trim_blanks
// also takes control bytes, and reads 255 characters at most).
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The text without the characters of set at either end.
std::string_view without_ends(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::size_t run_at_start(std::string_view text, char c) {
  return std::min(text.find_first_not_of(c), text.size());
}
std::size_t run_at_end(std::string_view text, char c) {
  const std::size_t last = text.find_last_not_of(c);
  return last == std::string_view::npos ? text.size() : text.size() - 1 - last;
}

bool is_ingredients_heading(std::string_view text) {
  std::string upper(text);
  std::ranges::transform(upper, upper.begin(), upcase_char);
  return upper.find("INGREDIENTS") != std::string::npos && is_one_word(upper, storage_delimiters);
}

// The words that importers which find ingredients by their first words take
// for units, in lower case and without a point at their end, each between
// blanks.
constexpr std::string_view unit_words =
    " bu bx c cl cn dl ea fl g gr h hd hr kg l lb lg m mg ml oz pt qt s sm t tb ts wh box bckt"
    " bsh bshl bucket buckets bunch bunches bushel bushels can centiliter centiliters clove"
    " cloves clv cup cups day days deciliter deciliters dram drams drop drops each eaches gal"
    " gallon gallons grain grains gram grams head heads hour hours hrs kilogram kilograms large"
    " lbs lit liter liters med medium miligram miligrams mililiter mililiters min mins minute"
    " minutes month months ounce ounces pack package packages peck pecks pint pints pkg pound"
    " pounds quart quarts sec second seconds secs slice slices small table_spoon table_spoons"
    " tablespoon tablespoons tbs tbsp tea_spoon tea_spoons teaspoon teaspoons tsp tsps week"
    " weeks whl whole year years ";

std::string lower_case(std::string_view word) {
  std::string lower(word);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_unit_word(std::string_view word) {
  if (word.ends_with('.')) word.remove_suffix(1);
  return !word.empty() && unit_words.find(" " + lower_case(word) + " ") != std::string_view::npos;
}

bool is_short_word(std::string_view word) {
  return word.size() <= 2 && std::ranges::all_of(word, is_letter);
}

// Digits as those importers read them: code page 437's one half and one
// quarter among them.
bool is_number_digit(char c) {
  return is_digit(c) || c == static_cast<char>(0xAB) || c == static_cast<char>(0xAC);
}

// The numbers those importers read in words, in lower case, each between
// blanks.
constexpr std::string_view number_words =
    " a an one two three four five six seven eight nine ten eleven twelve twenty thirty forty"
    " fifty sixty half third quarter eighth ";

bool is_number_in_words(std::string_view word) {
  return number_words.find(" " + lower_case(word) + " ") != std::string_view::npos;
}

// A word of a number as they read it: digits, commas, points, slashes and
// dashes ("1,000", "1/2", "-", "2-3"), or a number in words; the number's
// words are such words between blanks.
bool is_number_word(std::string_view word) {
  return word.find_first_not_of("0123456789,./-\xAB\xAC") == std::string_view::npos ||
         is_number_in_words(word);
}

// A word that can end a number: its digits end with a digit.
bool ends_number(std::string_view word) {
  return is_number_digit(word.back()) || is_number_in_words(word);
}

// The words of a line, split at its blanks.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(' ', end);
  }
  return words;
}

} // namespace

std::string clean_line(std::string_view line, int first_column) {
  std::string clean;
  for (const char c : line) {
    if (c == '\t') {
      const std::size_t column = first_column - 1 + clean.size(); // 0-based
      clean.append(tab_stop - column % tab_stop, ' ');
    } else {
      clean += is_control(c) ? ' ' : c;
    }
  }
  clean.erase(clean.find_last_not_of(' ') + 1);
  return clean;
}

Amount split_amount(std::string_view quantity) {
  quantity = trimmed(quantity);
  for (const std::size_t length : {mixed_number_at(quantity), fraction_at(quantity),
                                   decimal_at(quantity), digits_at(quantity)}) {
    if (length == 0) continue;
    if (length == quantity.size() || quantity[length] == ' ' || quantity[length] == '-')
      return {quantity.substr(0, length), trimmed(quantity.substr(length))};
  }
  return {{}, quantity};
}

bool is_unit_code(std::string_view code) {
  static constexpr std::array<std::string_view, 34> codes = {
      "x",  "sm", "md", "lg", "cn", "pk", "pn", "dr", "ds", "ct", "bn", "sl",
      "ea", "t",  "ts", "T",  "tb", "fl", "c",  "pt", "qt", "ga", "oz", "lb",
      "ml", "cb", "cl", "dl", "l",  "mg", "cg", "dg", "g",  "kg"};
  return std::ranges::find(codes, code) != codes.end();
}

std::optional<std::string> sub_heading_name(std::string_view text) {
  text = trimmed(text);
  std::string_view name;
  if (text.ends_with(':'))
    name = text.substr(0, text.size() - 1);
  else if (text.size() > 1 && (text.front() == '*' || text.front() == '=') &&
           text.back() == text.front())
    name = without_ends(text, std::string{' ', text.front()});
  else if (run_at_start(text, '-') >= 2 && run_at_end(text, '-') >= 2)
    name = without_ends(text, " -");
  else if (is_ingredients_heading(text))
    name = without_ends(text, " %*+-:<=>!");
  // The heading line's own dashes frame the name.
  name = without_ends(name, " -");
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::string whole_servings(std::string_view value) {
  const std::size_t whole = digits_at(value);
  std::uint64_t number = value_of(value.substr(0, whole));
  if (fraction_at(value) > 0) {
    // "a/b": the nearest whole number, and at least one serving.
    const std::string_view denominator = value.substr(whole + 1);
    const std::uint64_t below = value_of(denominator.substr(0, digits_at(denominator)));
    number = below == 0 ? 0 : std::max<std::uint64_t>((2 * number + below) / (2 * below), 1);
  }
  if (number == 0) return std::string(default_servings);
  return std::to_string(number);
}

namespace {

// The rows of one ingredient: its first row and the continuation rows of its
// text.
struct RowRun {
  const IngredientEntry* first;
  const IngredientEntry* end;
};

bool has_no_quantity_or_unit(const IngredientEntry& row) {
  return trimmed(row.quantity.view()).empty() && trimmed(row.measure.view()).empty();
}

// A row that goes on with the text of the row before it: its text starts
// with one "-" (a run of them is a frame).
bool is_continuation(const IngredientEntry& row) {
  const std::string_view text = row.text.view();
  return has_no_quantity_or_unit(row) && text.starts_with('-') && !text.starts_with("--");
}

// The run's text as one, its continuation rows without their "-".
std::string text_of(RowRun run) {
  std::string text(run.first->text.view());
  for (const IngredientEntry* row = run.first + 1; row != run.end; ++row)
    text = joined(text, row->text.view().substr(1));
  return text;
}

bool holds_control(RowRun run) {
  return std::any_of(run.first, run.end, [](const IngredientEntry& row) {
    return std::ranges::any_of(row.text.view(), is_control);
  });
}

// amount right-aligned in the quantity's columns, a blank, the unit in two
// columns, a blank and the text; no blank at the end.
std::string row_line(std::string_view amount, std::string_view unit, std::string_view text) {
  std::string line(quantity_width - amount.size(), ' ');
  line += amount;
  line += ' ';
  line += unit;
  line.append(2 - unit.size(), ' ');
  line += ' ';
  line += text;
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

constexpr int text_column = quantity_width + 5;

// An ingredient's text cleaned as its line is: it starts in the text column.
std::string clean_text(std::string_view text) {
  std::string clean = clean_line(text, text_column);
  clean.erase(0, clean.find_first_not_of(' '));
  return clean;
}

// The text in rows of the text's width: the first with the amount and the
// unit, the rest as continuation rows.
void add_wrapped_rows(std::vector<std::string>& lines, std::string_view amount,
                      std::string_view unit, std::string_view text) {
  bool first = true;
  do {
    const std::string_view window = text.substr(0, 255);
    const TextParts parts =
        split_at_width(window, first ? ingredient_text_width : ingredient_text_width - 1);
    lines.push_back(first ? row_line(amount, unit, parts.head)
                          : row_line({}, {}, "-" + std::string(parts.head)));
    text.remove_prefix(static_cast<std::size_t>(parts.tail.data() - window.data()));
    first = false;
  } while (!text.empty());
}

// What the run's quantity and unit come to: the amount and the unit that
// stay in their columns, and what goes before the text.
struct Fields {
  std::string_view amount, unit;
  std::string lead;
};

Fields fields_of(const IngredientEntry& row) {
  const Amount amount = split_amount(row.quantity.view());
  const std::string_view unit = trimmed(row.measure.view());
  const bool unit_kept = unit.empty() || is_unit_code(unit);
  if (!amount.rest.empty()) {
    // A dash after the number starts a range's upper bound.
    const std::string_view upper_bound = trimmed(amount.rest.substr(1));
    if (!amount.number.empty() && amount.rest.starts_with('-') && !upper_bound.empty())
      return {amount.number, unit_kept ? unit : std::string_view{},
              joined("To " + std::string(upper_bound), unit)};
    return {amount.number, {}, joined(amount.rest, unit)};
  }
  if (!unit_kept) return {amount.number, {}, std::string(unit)};
  return {amount.number, unit, {}};
}

// The ingredient lines written so far, and what the last of them is.
struct IngredientLines {
  std::vector<std::string> lines;
  enum class Last { nothing, ingredient, heading } last = Last::nothing;
  std::string heading; // the name of the last heading line
};

// A heading line: six dashes, for an importer reads five and a name as a
// direction line.
std::string heading_line(std::string_view name) {
  return "------" + std::string(name) + "------";
}

// A sub-heading right after another is one heading with it: a heading with
// no ingredient under it is an empty section, which importers refuse.
void add_heading(IngredientLines& written, std::string name) {
  if (written.last == IngredientLines::Last::heading) {
    name = written.heading + ": " + name;
    written.lines.pop_back();
  }
  written.lines.push_back(heading_line(name));
  written.last = IngredientLines::Last::heading;
  written.heading = std::move(name);
}

// Writes the run: a sub-heading as a heading line, an ingredient as its rows.
void add_run(IngredientLines& written, RowRun run) {
  const IngredientEntry& row = *run.first;
  if (has_no_quantity_or_unit(row)) {
    std::string text = clean_text(text_of(run));
    if (std::optional<std::string> name = sub_heading_name(text)) {
      add_heading(written, std::move(*name));
      return;
    }
    // A continuation with no ingredient to go on with would be read as one
    // all the same.
    if (written.last != IngredientLines::Last::ingredient)
      text.erase(0, text.find_first_not_of(" -"));
    if (text.empty()) return;
    add_wrapped_rows(written.lines, {}, {}, text);
  } else if (Fields fields = fields_of(row);
             fields.lead.empty() && !row.text.empty() && !holds_control(run)) {
    written.lines.push_back(row_line(fields.amount, fields.unit, row.text.view()));
    for (const IngredientEntry* continuation = run.first + 1; continuation != run.end;
         ++continuation)
      written.lines.push_back(row_line({}, {}, continuation->text.view()));
  } else {
    std::string text = clean_text(joined(fields.lead, text_of(run)));
    // A row must have a text: an importer reads an amount and a unit that
    // end the line as no ingredient. The unit, or else the amount, is the
    // text then.
    if (text.empty()) {
      text = fields.unit.empty() ? std::exchange(fields.amount, {}) : fields.unit;
      fields.unit = {};
    }
    add_wrapped_rows(written.lines, fields.amount, fields.unit, text);
  }
  written.last = IngredientLines::Last::ingredient;
}

} // namespace

std::vector<std::string> ingredient_lines(const RecipeBuffer& recipe) {
  IngredientLines written;
  const IngredientEntry* const end = recipe.ingredients + recipe.ingredient_count;
  for (const IngredientEntry* first = recipe.ingredients; first != end;) {
    const IngredientEntry* next = first + 1;
    while (next != end && is_continuation(*next)) ++next;
    add_run(written, {first, next});
    first = next;
  }
  return written.lines;
}

bool starts_like_ingredient(std::string_view line) {
  const std::vector<std::string_view> words = words_of(line);
  if (words.size() < 3) return false; // the unit needs a text after it
  // A number may hold blanks ("1 1/2 - 2 c", "one half c"): it may end at
  // any of its words that can end one.
  for (std::size_t last = 0; last + 2 < words.size() && is_number_word(words[last]); ++last)
    if (ends_number(words[last]) &&
        (is_short_word(words[last + 1]) || is_unit_word(words[last + 1])))
      return true;
  return false;
}

namespace {

// A direction line that an importer would take for the start or the end of
// a record, or for a heading (one that starts with five dashes, or
// "MMMMM"), as its framed text: nothing of a rule or of "MMMMM". Other lines
// as they are.
std::string without_record_marks(std::string line) {
  if (line == "MMMMM") return {};
  if (line.starts_with("-----")) return std::string(without_ends(line, " -"));
  return line;
}

// Moves the last word of before to the front of line; whether before had a
// word to spare.
bool move_last_word(std::string& before, std::string& line) {
  const std::size_t blank = before.find_last_of(' ');
  if (blank == std::string::npos) return false;
  line = joined(std::string_view(before).substr(blank + 1), line);
  before.erase(before.find_last_not_of(' ', blank) + 1);
  return true;
}

// Appends the line to the directions so that it does not start like an
// ingredient line within its paragraph: the words of the line before go to
// its front until it no longer does. A line before of one word becomes one
// line with it, which the line before that may have to take in turn.
void add_direction_line(std::vector<std::string>& lines, std::string line) {
  while (!lines.empty() && !lines.back().empty() && starts_like_ingredient(line)) {
    if (move_last_word(lines.back(), line)) continue;
    line = joined(lines.back(), line);
    lines.pop_back();
  }
  lines.push_back(std::move(line));
}

// The first line of a paragraph has no line before it to take words from: of
// a paragraph of more than one line, one that starts like an ingredient line
// is broken after its number instead ("A" and "at bake ..."). A paragraph of
// one line stays.
void break_first_lines_after_numbers(std::vector<std::string>& lines) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const bool first = i == 0 || lines[i - 1].empty();
    if (!first || lines[i + 1].empty() || !starts_like_ingredient(lines[i])) continue;
    const std::string_view line = lines[i];
    std::size_t end = 0; // after the number's words
    for (const std::string_view word : words_of(line)) {
      if (!is_number_word(word)) break;
      end = static_cast<std::size_t>(word.data() - line.data()) + word.size();
    }
    std::string rest(trimmed(line.substr(end)));
    lines[i].erase(end);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(rest));
  }
}

} // namespace

std::vector<std::string> direction_lines(const RecipeBuffer& recipe) {
  std::vector<std::string> lines;
  for (int i = 1; i <= recipe.direction_count; ++i) {
    std::string line = without_record_marks(clean_line(recipe.direction(i).view()));
    if (line.empty()) {
      // Runs of empty lines are one, and none ends the directions.
      if (lines.empty() || !lines.back().empty()) lines.emplace_back();
      continue;
    }
    add_direction_line(lines, std::move(line));
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  break_first_lines_after_numbers(lines);
  return lines;
}

} // namespace strict

namespace {

// A header line cleaned, with the blank after its label when its value is
// empty: an importer reads "Title:" or "Categories:" alone as no such line.
std::string labelled_line(const Str<80>& header_line, std::string_view label) {
  const std::string line = strict::clean_line(header_line.view());
  return line.size() < label.size() ? std::string(label) : line;
}

} // namespace

void write_strict_record(platform::TextFile& file, const RecipeBuffer& recipe,
                         std::string_view header_line, std::string_view end_line) {
  platform::write_line(file, strict::clean_line(header_line));
  platform::write_line(file, ""); // the separator lines are empty
  platform::write_line(file, labelled_line(recipe.header_lines[2], title_label));
  platform::write_line(file, labelled_line(recipe.header_lines[3], categories_label));
  platform::write_line(file, std::string(servings_label) +
                                 strict::whole_servings(recipe.servings.view()));
  platform::write_line(file, "");
  for (const std::string& line : strict::ingredient_lines(recipe)) platform::write_line(file, line);
  for (const std::string& line : strict::direction_lines(recipe)) platform::write_line(file, line);
  platform::write_line(file, end_line);
}

} // namespace convert
