/*
 * Turns a seed into a stream of recipe text, and a fixed word list into a measure table.
 * generate_export picks a recipe shape on each pass; the recipe functions open a block with
 * header, fill it from ingredient_line and prose_line, and close it, while Writer buffers the
 * lines and counts bytes to tell the loop when to stop. One Random goes by reference through all
 * of them, so a draw added, dropped or moved anywhere changes the rest of the file. Editing a word
 * table does so too, as pick divides by its length. generate_measure_table draws nothing.
 */
#include "bench/export_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bench {

namespace {

namespace fs = std::filesystem;

// Two draws are never operands of one expression (compilers evaluate those
// in different orders); each comes in an order the language fixes, so a seed
// gives the same file whatever the compiler.
struct Random {
  // Each call adds the same constant before mixing, so the state depends only on the seed and the
  // number of calls so far. The sums and products wrap at 64 bits, which unsigned arithmetic
  // defines.
  std::uint64_t state;
  std::uint64_t next() { // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must be positive, as it is the divisor; the result lies in 0 to n - 1. Callers write a range
  // as low + below(count): 4 + below(28) gives 4 to 31.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // chance(8) holds for 0 to 7 out of 0 to 99. It uses up one draw whatever the answer.
  bool chance(int percent) { return below(100) < percent; }
  template <std::size_t N> std::string_view pick(const std::string_view (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }
};

// The measure words home cooks type, with their Meal-Master codes.
constexpr std::pair<std::string_view, std::string_view> measures[] = {
    {"CUP", "c "},        {"CUPS", "c "},        {"C", "c "},      {"C.", "c "},
    {"TBSP", "tb"},       {"TBSP.", "tb"},       {"TBS", "tb"},    {"TB", "tb"},
    {"TABLESPOON", "tb"}, {"TABLESPOONS", "tb"}, {"TSP", "ts"},    {"TSP.", "ts"},
    {"TEASPOON", "ts"},   {"TEASPOONS", "ts"},   {"OZ", "oz"},     {"OZ.", "oz"},
    {"OUNCE", "oz"},      {"OUNCES", "oz"},      {"LB", "lb"},     {"LBS", "lb"},
    {"LB.", "lb"},        {"POUND", "lb"},       {"POUNDS", "lb"}, {"PKG", "pk"},
    {"PKG.", "pk"},       {"PACKAGE", "pk"},     {"CAN", "cn"},    {"CANS", "cn"},
    {"PT", "pt"},         {"PINT", "pt"},        {"QT", "qt"},     {"QUART", "qt"},
    {"GAL", "ga"},        {"PINCH", "pn"},       {"DASH", "ds"},   {"DROP", "dr"},
    {"CLOVE", "cl"},      {"CLOVES", "cl"},      {"SLICE", "sl"},  {"SLICES", "sl"},
    {"SMALL", "sm"},      {"SM", "sm"},          {"MEDIUM", "md"}, {"MED", "md"},
    {"LARGE", "lg"},      {"LG", "lg"},          {"ML", "ml"},     {"L", "l "},
    {"G", "g "},          {"KG", "kg"},          {"BUNCH", "bn"},  {"EACH", "ea"},
    {"FL", "fl"},
};

// Words used after the quantity: measure words in their usual spellings (some
// glued to the number) and words the table does not know.
constexpr std::string_view unit_words[] = {
    "cup",  "cups", "c",  "c.",     "tbsp",   "Tbsp.", "tbs",    "T",       "tsp",    "tsp.",
    "t.",   "t",    "oz", "oz.",    "ounces", "lb",    "lbs",    "pound",   "pkg",    "can",
    "cans", "pt",   "qt", "pinch",  "dash",   "clove", "cloves", "large",   "medium", "small",
    "ml",   "g",    "kg", "slices", "bunch",  "eggs",  "onions", "carrots", "sprigs", "stalks",
};
constexpr std::string_view glued_units[] = {"c", "tb", "tbsp", "ts", "oz", "lb", "g", "kg"};

constexpr std::string_view quantities[] = {
    "1",     "2",     "3",       "4",       "6",         "12",        "1/2",    "1/4",    "3/4",
    "2/3",   "1 1/2", "2 1/4",   "1 3/4",   "1.5",       "0.25",      "2.5",    "2-3",    "2 - 3",
    "1-1/2", "1/2-1", "1/2-3/4", "1/2 - 1", "1/2 - 3/4", "1 - 1 1/2", "1 to 2", "3 or 4", "10-12",
};

constexpr std::string_view foods[] = {
    "flour",
    "all purpose flour, sifted",
    "sugar",
    "brown sugar, packed",
    "butter",
    "butter or margarine, softened",
    "milk",
    "eggs, beaten",
    "salt",
    "black pepper",
    "baking powder",
    "baking soda",
    "vanilla extract",
    "onion, chopped",
    "garlic, minced",
    "tomatoes, diced",
    "chicken breasts, boneless and skinless",
    "ground beef",
    "rice",
    "olive oil",
    "cheddar cheese, shredded",
    "parsley, finely chopped",
    "water",
    "chicken broth",
    "heavy cream",
    "lemon juice",
    "celery, sliced thin",
    "walnuts, coarsely chopped",
    "cinnamon",
    "nutmeg",
    "cornstarch",
    "sour cream",
    "mushrooms, sliced",
    "green pepper, seeded and chopped",
};

constexpr std::string_view adjectives[] = {"Grandma's",     "Easy",  "Spicy", "Country",
                                           "Old-Fashioned", "Quick", "Baked", "Creamy",
                                           "Holiday",       "Sunday"};
constexpr std::string_view dishes[] = {
    "Apple Pie",     "Chicken Soup", "Meat Loaf", "Banana Bread", "Chili",     "Pot Roast",
    "Sugar Cookies", "Potato Salad", "Lasagna",   "Corn Muffins", "Beef Stew", "Pumpkin Bread"};
constexpr std::string_view categories[] = {"Desserts", "Pies",       "Soups",   "Main dish",
                                           "Breads",   "Cookies",    "Salads",  "Beef",
                                           "Poultry",  "Vegetables", "Holiday", "Quick"};
constexpr std::string_view direction_words[] = {
    "mix",   "the",    "flour", "and",    "sugar",  "in",      "a",      "large",  "bowl",
    "until", "smooth", "bake",  "at",     "350",    "degrees", "for",    "about",  "minutes",
    "stir",  "well",   "add",   "slowly", "then",   "cover",   "let",    "stand",  "serve",
    "warm",  "with",   "cream", "over",   "medium", "heat",    "simmer", "gently", "cool",
};
constexpr std::string_view servings_lines[] = {"Serves 6-8",    "Serves 4",
                                               "Makes 2 dozen", "Yield: 4 servings",
                                               "Servings: 12",  "Makes about 24 cookies",
                                               "8 Servings"};
constexpr std::string_view ingredient_headings[] = {"INGREDIENTS",
                                                    "Ingredients:", "--- INGREDIENTS ---"};
constexpr std::string_view direction_headings[] = {"DIRECTIONS:", "Directions:", "DIRECTIONS",
                                                   "-- Directions --"};
constexpr std::string_view loose_ingredient_lines[] = {"Salt and pepper to taste",
                                                       "For the sauce:", "Topping",
                                                       "Oil for frying", "Fresh herbs for garnish"};
constexpr std::string_view junk_lines[] = {
    "Exported from QBook",
    "Page 3",
    "",
    "==== My favourite recipes ====",
    "Typed in by Ann, March 1994",
    "--------------------------------------------------------------------------------"};

// The caller opens and closes out. Lines still in buffer reach the file only through flush, so a
// last flush must come before the close.
struct Writer {
  std::FILE* out;
  std::string buffer;
  std::uint64_t written = 0;
  std::string_view eol = "\r\n";

  void line(std::string_view text) {
    buffer += text;
    buffer += eol;
    // The test follows the append, so a line is not split between two flushes and the buffer may
    // pass 1 MiB by part of a line.
    if (buffer.size() >= (1u << 20)) flush();
  }
  void flush() {
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    // Counted before the clear, so that size() gives the same total before and after a flush.
    written += buffer.size();
    buffer.clear();
  }
  std::uint64_t size() const { return written + buffer.size(); }
};

std::string ingredient_line(Random& r) {
  std::string line;
  // The limits below are cumulative: of 100 draws 8 give a glued unit, 5 a count and size, 3 a bag
  // and the other 84 a quantity and a unit word. Those two are picked independently, so "1/2 eggs"
  // can occur.
  const int shape = r.below(100);
  if (shape < 8) { // glued unit: 2c flour, 2tbsp sugar
    line = std::to_string(1 + r.below(4));
    line += r.pick(glued_units);
  } else if (shape < 13) { // count and size: 2 16 oz cans tomatoes
    const char* const container = r.chance(50) ? "cans" : "pkg";
    const int ounces = 4 + r.below(28);
    line = std::to_string(1 + r.below(3)) + " " + std::to_string(ounces) + " oz " + container;
  } else if (shape < 16) { // 2-lb bag
    line = std::to_string(1 + r.below(5)) + "-lb bag";
  } else {
    line = r.pick(quantities);
    line += ' ';
    line += r.pick(unit_words);
  }
  line += ' ';
  line += r.pick(foods);
  // This can push a line past 80 columns: "1/2 - 3/4 carrots " takes 18, the longest food 38 and
  // this tail 33, 89 in all.
  if (r.chance(10)) line += ", plus more for the pan if needed";
  return line;
}

// Adds whole words until the line reaches width, so it can overrun: from width - 1 columns a
// seven-letter word and a full stop end at width + 7. With the widths directions asks for, 40 to
// 77, that is up to 84 columns.
std::string prose_line(Random& r, int width) {
  std::string line;
  if (r.chance(15)) line = std::to_string(1 + r.below(9)) + ". ";
  while (static_cast<int>(line.size()) < width) {
    std::string_view word = r.pick(direction_words);
    // A step number such as "3. " also ends in a full stop and a blank, so the word after it gets
    // a capital like any sentence start.
    if (line.empty() || line.ends_with(". ")) {
      // Subtracting 32 makes 'b' (98) into 'B' (66). The word "350" starts below 'a' and stays as
      // it is.
      line += static_cast<char>(word[0] >= 'a' ? word[0] - 32 : word[0]);
      line += word.substr(1);
    } else {
      line += word;
    }
    line += r.chance(12) ? ". " : " ";
  }
  while (line.ends_with(' ')) line.pop_back();
  return line;
}

// lines counts the lines of text only; the occasional blank ones come on top.
void directions(Writer& w, Random& r, int lines) {
  for (int i = 0; i < lines; ++i) {
    if (r.chance(8)) w.line("");
    w.line(prose_line(r, 40 + r.below(38)));
  }
}

void header(Writer& w, Random& r, bool keywords = true) {
  w.line("-Begin Recipe Export-");
  const std::string_view dish = r.pick(dishes);
  w.line(std::string("Title: ") + std::string(r.pick(adjectives)) + " " + std::string(dish));
  if (r.chance(5)) w.line("From the kitchen of Mrs. Smith");
  if (keywords) {
    // Drawn first although it is printed second. Both come from the same table, so a recipe may
    // name one category twice.
    const std::string_view second = r.pick(categories);
    w.line(std::string("Keywords: ") + std::string(r.pick(categories)) + ", " +
           std::string(second));
  }
}

// ingredient_lines counts measured ingredients only; loose lines and separators are extra.
void ordinary_recipe(Writer& w, Random& r, int ingredient_lines, int direction_lines) {
  header(w, r);
  if (r.chance(60)) w.line(r.pick(servings_lines));
  if (r.chance(40)) w.line(r.pick(ingredient_headings));
  for (int i = 0; i < ingredient_lines; ++i) {
    if (r.chance(8)) w.line(r.pick(loose_ingredient_lines));
    // The run of ten dashes is what the converter's mark_separator looks for; it makes "*SAUCE*"
    // of such a line.
    if (r.chance(3)) w.line("----------SAUCE----------");
    w.line(ingredient_line(r));
  }
  if (r.chance(50)) w.line("Salt and pepper to taste");
  // Always written, while the heading after it is not: in 40 of 100 recipes this blank line alone
  // parts ingredients from directions.
  w.line("");
  if (r.chance(60)) w.line(r.pick(direction_headings));
  directions(w, r, direction_lines);
  if (r.chance(30)) w.line("");
  w.line("-End Recipe Export-");
}

void text_only_recipe(Writer& w, Random& r) {
  header(w, r);
  w.line("A family favourite that needs no measuring at all.");
  directions(w, r, 3 + r.below(8));
  w.line("-End Recipe Export-");
}

void double_column_recipe(Writer& w, Random& r) {
  header(w, r);
  // The bound is drawn anew at every test, so there are 3 to 7 rows and 7 is rare (4/5 * 3/5 * 2/5
  // * 1/5, about 4 in 100). Drawing it once before the loop would change every later draw.
  for (int i = 0; i < 3 + r.below(5); ++i) {
    const std::string_view left_food = r.pick(foods);
    std::string left = std::to_string(1 + r.below(3)) + " c " + std::string(left_food);
    // Pads or cuts, so the right half starts in column 39. "1 c chicken breasts, boneless and
    // skinless" has 42 columns and ends at "skin", with the next quantity right against it.
    left.resize(38, ' ');
    const std::string_view right_food = r.pick(foods);
    w.line(left + std::to_string(1 + r.below(3)) + " tsp " + std::string(right_food));
  }
  w.line("");
  directions(w, r, 4 + r.below(6));
  w.line("-End Recipe Export-");
}

void too_long_recipe(Writer& w, Random& r) {
  header(w, r);
  w.line(ingredient_line(r));
  // The converter finds the range "1/2 - 2" here at column 3, but the line's first digit is in
  // column 1, so split_ranges leaves the dash in place.
  w.line("1 1/2 - 2 1/2 cups milk");
  w.line(ingredient_line(r));
  w.line("");
  directions(w, r, 3 + r.below(5));
  w.line("-End Recipe Export-");
}

// Values 3 and 4 both reach the default, so a fixed junk line comes in two cases out of five.
void junk(Writer& w, Random& r) {
  switch (r.below(5)) {
  case 0: { // a line longer than any field
    std::string long_line(120 + r.below(300), ' ');
    for (char& c : long_line) c = static_cast<char>('a' + r.below(26));
    w.line(long_line);
    break;
  }
  case 1: { // bytes of another code page and control characters
    std::string bytes;
    for (int i = 0; i < 20 + r.below(50); ++i) {
      char c = static_cast<char>(r.below(256));
      // A line end here would split the line, and a 1Ah could pass for the end of the file, which
      // generate_export marks with that byte.
      if (c == '\r' || c == '\n' || c == 0x1A) c = '?';
      bytes += c;
    }
    w.line(bytes);
    break;
  }
  case 2: // a block that never reaches its body
    header(w, r, false);
    w.line("-End Recipe Export-");
    break;
  default: w.line(r.pick(junk_lines));
  }
}

} // namespace

void generate_export(const fs::path& path, std::uint64_t bytes, std::uint64_t seed) {
  Writer w{std::fopen(path.c_str(), "wb"), {}};
  if (!w.out) {
    std::perror(path.c_str());
    std::exit(1);
  }
  Random r{seed};
  // Tested between recipes only, so the last one runs past bytes. With bytes 0 the file holds just
  // the 1Ah.
  while (w.size() < bytes) {
    // Set before the junk, so a junk line or block shares the line ends of the recipe it precedes.
    w.eol = r.chance(3) ? "\n" : "\r\n"; // some recipes were edited on Unix
    if (r.chance(10)) junk(w, r);
    // Cumulative limits in thousandths: 60 text-only, 40 double-column, 30 with the long range, 2
    // and 2 oversized, and the remaining 866 ordinary.
    const int shape = r.below(1000);
    if (shape < 60)
      text_only_recipe(w, r);
    else if (shape < 100)
      double_column_recipe(w, r);
    else if (shape < 130)
      too_long_recipe(w, r);
    else if (shape < 132)
      ordinary_recipe(w, r, 95, 20); // more ingredients than a record holds
    else if (shape < 134)
      ordinary_recipe(w, r, 5, 210); // more directions than a record holds
    else {
      // Drawn ahead of the call because the other argument draws too, and the language does not
      // fix the order of arguments.
      const int direction_lines = 2 + r.below(10);
      ordinary_recipe(w, r, 4 + r.below(12), direction_lines);
    }
  }
  // Appended directly rather than through line(), so no line end follows it.
  w.buffer += '\x1A';
  w.flush();
  std::fclose(w.out);
}

void generate_measure_table(const fs::path& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  for (const auto& [name, code] : measures) {
    std::string line(name);
    // Puts the code in columns 15 and 16. The longest name, "TABLESPOONS", has 11 characters; one
    // of more than 14 would be cut.
    line.resize(14, ' ');
    std::fprintf(out, "%s%.*s\r\n", line.c_str(), static_cast<int>(code.size()), code.data());
  }
  std::fclose(out);
}

} // namespace bench
