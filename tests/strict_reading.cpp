/*
 * Checks a Meal-Master file against the format's rules, gathering what it says and what breaks a
 * rule in one pass that goes on after a fault. The bytes are cut into lines and their characters
 * checked first; then one RecordReader per record reads header lines, ingredients and directions
 * in that order. The readers share one position by reference, so each starts where the last one
 * stopped. The ingredient loop only looks at the line that ends it, which leaves that line for the
 * directions.
 */
#include "strict_reading.h"

#include <algorithm>
#include <array>
#include <optional>
#include <regex>

namespace strict_reading {

namespace {

// Compared with case, so "t" and "T" are separate codes. One-letter codes stand here without the
// blank that fills their second column.
constexpr std::array<std::string_view, 34> unit_codes = {
    "x",  "sm", "md", "lg", "cn", "pk", "pn", "dr", "ds", "ct", "bn", "sl",
    "ea", "t",  "ts", "T",  "tb", "fl", "c",  "pt", "qt", "ga", "oz", "lb",
    "ml", "cb", "cl", "dl", "l",  "mg", "cg", "dg", "g",  "kg"};

// The whole text must match: "3 1/2" is a number, while "3 1/2-4" and "1." are not.
bool is_number(std::string_view amount) {
  static const std::regex number(R"([0-9]+|[0-9]+\.[0-9]+|[0-9]+/[0-9]+|[0-9]+ [0-9]+/[0-9]+)");
  return std::regex_match(amount.begin(), amount.end(), number);
}

// The views point into file, so its text must outlive them. A last line without CR LF is kept
// after its fault, and an empty file gives no lines and no fault.
std::vector<std::string_view> lines_of(std::string_view file, std::vector<std::string>& faults) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const std::size_t end = file.find("\r\n");
    if (end == std::string_view::npos) {
      faults.push_back("the file does not end with CR LF");
      lines.push_back(file);
      break;
    }
    lines.push_back(file.substr(0, end));
    file.remove_prefix(end + 2);
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The record being read, and where.
class RecordReader {
public:
  RecordReader(const std::vector<std::string_view>& lines, std::size_t& at,
               std::string_view end_line, Reading& reading)
      : lines_(lines), at_(at), end_line_(end_line), reading_(reading) {}

  // A fault does not end the record: the reader goes on as if the line had been the expected one.
  // At least the header line is taken, even when it is no header, which is what lets the loop in
  // read come to an end.
  void read_record() {
    Record record;
    const std::string_view header = take();
    if (!(header.starts_with("MMMMM") || header.starts_with("-----")) ||
        header.find("Meal-Master") == std::string_view::npos)
      fault("not a record header: " + std::string(header));
    expect_empty();
    record.title = attribute("Title:");
    record.categories = attribute("Categories:");
    record.servings = attribute("Servings:");
    if (record.servings.empty() ||
        record.servings.find_first_not_of("0123456789") != std::string::npos)
      fault("servings not a whole number: " + record.servings);
    expect_empty();
    read_ingredients(record);
    read_directions(record);
    reading_.records.push_back(std::move(record));
  }

private:
  // Past the end this gives an empty line and does not move, so a file cut short in its header
  // gets faults for the labels it lacks.
  std::string_view take() { return at_ < lines_.size() ? lines_[at_++] : std::string_view{}; }
  bool at_end() const { return at_ >= lines_.size(); }
  // The position already stands one past the line taken, which turns the index from 0 into a line
  // number from 1. A line must therefore be taken before its fault is reported.
  void fault(const std::string& what) {
    reading_.faults.push_back("line " + std::to_string(at_) + ": " + what);
  }
  void expect_empty() {
    if (!take().empty()) fault("a separator line that is not empty");
  }
  std::string attribute(std::string_view label) {
    const std::string_view line = take();
    const std::size_t at = line.find(label);
    if (at == std::string_view::npos ||
        line.substr(0, at).find_first_not_of(' ') != std::string_view::npos) {
      fault("no " + std::string(label) + "line: " + std::string(line));
      return {};
    }
    // A blank after the label.
    const std::string_view value = line.substr(at + label.size());
    if (!value.starts_with(' ')) fault("no blank after " + std::string(label));
    // The minimum keeps substr within an empty value, where position 1 would throw.
    return std::string(value.substr(std::min<std::size_t>(1, value.size())));
  }

  // A heading line: "MMMMM" or "-----", at least one more dash, a name and
  // dashes; its name, or nothing.
  static std::optional<std::string> heading_name(std::string_view line) {
    if (!(line.starts_with("MMMMM-") || line.starts_with("------"))) return {};
    // Starting at 5 passes over the letters of "MMMMM", which would otherwise count as the name.
    // In "------FILLING------" first is 6 and last is 12, so 7 characters are the name; a line of
    // dashes alone has none.
    const std::size_t first = line.find_first_not_of('-', 5);
    const std::size_t last = line.find_last_not_of('-');
    if (first == std::string_view::npos || last < first || last + 1 == line.size()) return {};
    return std::string(line.substr(first, last - first + 1));
  }

  // Columns 1 to 11 of an ingredient line, or false when the line is none.
  static bool ingredient_columns(std::string_view line, std::string_view& amount,
                                 std::string_view& unit) {
    std::string padded(line.substr(0, 11));
    padded.resize(11, ' ');
    const std::string_view columns = padded;
    if (columns[7] != ' ' || columns[10] != ' ') return false;
    // Blank, or a number right-aligned: it reaches column 7.
    const std::string_view amount_columns = columns.substr(0, 7);
    const std::string_view number = trimmed(amount_columns);
    // A number must touch column 7: "  3 1/2" passes, "3 1/2  " does not.
    if (!number.empty() && (amount_columns.back() == ' ' || !is_number(number))) return false;
    const std::string_view unit_columns = columns.substr(8, 2);
    if (unit_columns != "  ") {
      if (unit_columns.front() == ' ' ||
          std::ranges::find(unit_codes, trimmed(unit_columns)) == unit_codes.end())
        return false;
    }
    // Cut again from line and not from padded, which is gone when this function returns and would
    // leave the views dangling.
    amount = line.substr(0, 7);
    amount = trimmed(amount);
    unit = trimmed(std::string_view(line).substr(std::min<std::size_t>(8, line.size()), 2));
    return true;
  }

  void read_ingredients(Record& record) {
    std::string group;
    bool after_ingredient = false;
    while (!at_end()) {
      const std::string_view line = lines_[at_];
      // The empty line must be caught here: padded with blanks it would pass as an ingredient line
      // without amount and unit.
      if (line == end_line_ || line.empty()) return;
      if (const std::optional<std::string> name = heading_name(line)) {
        ++at_;
        group = *name;
        after_ingredient = false;
        continue;
      }
      std::string_view amount, unit;
      if (!ingredient_columns(line, amount, unit)) return; // the directions start
      ++at_;
      const std::string_view text = line.size() > 11 ? line.substr(11) : std::string_view{};
      if (amount.empty() && unit.empty() && text.starts_with('-')) {
        // The flag is false at the start and after a heading, so back() is not called on an empty
        // list and no text is joined across a heading.
        if (!after_ingredient)
          fault("a continuation line with no ingredient before it");
        else
          record.ingredients.back().text += " " + std::string(text.substr(1));
        continue;
      }
      if (text.starts_with(' ')) fault("ingredient text not in column 12");
      record.ingredients.push_back(
          {std::string(amount), std::string(unit), std::string(text), group});
      after_ingredient = true;
    }
  }

  void read_directions(Record& record) {
    while (!at_end()) {
      const std::string_view line = take();
      if (line == end_line_) return;
      // The record's own end line has to be tested before this, since both the short and the
      // 80-dash form begin with "-----" and would be faults here.
      if (line == "MMMMM" || line == "-----")
        fault("a record end that is not the record's");
      else if (line.starts_with("MMMMM") || line.starts_with("-----"))
        fault("a record start or heading in the directions: " + std::string(line));
      std::string_view amount, unit;
      if (!line.empty() && ingredient_columns(line, amount, unit) &&
          !(amount.empty() && unit.empty()))
        fault("an ingredient line in the directions: " + std::string(line));
      // Numbered steps ("1.", "2)") are left as they are.
      static const std::regex numbered_step("^[0-9]+[.)]");
      // Only a line that follows a non-empty one is tested, so a paragraph's first line may start
      // with an amount. The step exception matters for a line such as "1. 2 c milk", which the
      // ingredient pattern matches.
      if (!record.directions.empty() && !record.directions.back().empty() &&
          starts_like_ingredient(line) &&
          !std::regex_search(line.begin(), line.end(), numbered_step))
        fault("a direction line within a paragraph that starts like an ingredient: " +
              std::string(line));
      record.directions.emplace_back(line);
    }
    fault("the last record has no end line");
  }

  const std::vector<std::string_view>& lines_;
  std::size_t& at_;
  std::string_view end_line_;
  Reading& reading_;
};

void check_characters(const std::vector<std::string_view>& lines, Reading& reading) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    if (std::ranges::any_of(line,
                            [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
      reading.faults.push_back(where + "a control byte");
    // These two lines are an empty value after its label, where attribute demands the blank.
    if (line.ends_with(' ') && line != "Categories: " && line != "     Title: ")
      reading.faults.push_back(where + "a blank at the end: " + std::string(line));
  }
}

} // namespace

Reading read(std::string_view file, std::string_view end_line) {
  Reading reading;
  const std::vector<std::string_view> lines = lines_of(file, reading.faults);
  check_characters(lines, reading);
  for (std::size_t at = 0; at < lines.size();)
    RecordReader(lines, at, end_line, reading).read_record();
  return reading;
}

bool starts_like_ingredient(std::string_view line) {
  static const std::string units =
      "(bu|bx|c|cl|cn|dl|ea|fl|g|gr|h|hd|hr|kg|l|lb|lg|m|mg|ml|oz|pt|qt|s|sm|t|tb|ts|wh|box|bckt|"
      "bsh|bshl|bu|bucket|buckets|bunch|bunches|bushel|bushels|bx|can|centiliters?|"
      "cloves?|clv|cups?|days?|deciliters?|drams?|drops?|each|eaches|gal|gallons?|grains?|"
      "grams?|heads?|hours?|hrs|kilograms?|large|lbs|lit|liters?|med|medium|miligrams?|"
      "mililiters?|min|mins|minutes?|months?|ounces?|pack|packages?|pecks?|pints?|pkg|pounds?|"
      "quarts?|sec|seconds?|secs|slices?|small|table_spoons?|tablespoons?|tbs|tbsp|tea_spoons?|"
      "teaspoons?|tsp|tsps|weeks?|whl|whole|years?)\\.?";
  // After a number, any word of one or two letters counts as a unit, so "10 to 12 minutes more"
  // matches through "to". After "a" or "an" a listed unit must follow. Both forms need a blank and
  // a further word character behind the unit, which "1 c" lacks.
  static const std::regex ingredient("^[0-9\xAB\xAC,./ -]*[0-9\xAB\xAC] +([A-Za-z]{1,2}|" + units +
                                         ") +.*[A-Za-z0-9_]|^(a|an) +" + units + " +.*[A-Za-z0-9_]",
                                     std::regex::icase);
  return std::regex_search(line.begin(), line.end(), ingredient);
}

} // namespace strict_reading
