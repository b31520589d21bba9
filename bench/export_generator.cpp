#include "bench/export_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

namespace {

namespace fs = std::filesystem;

// Two draws are never operands of one expression (compilers evaluate those
// in different orders); each comes in an order the language fixes, so a seed
// gives the same file whatever the compiler.
struct Random {
  std::uint64_t state;
  std::uint64_t next() { // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T, std::size_t N> const T& pick(const T (&items)[N]) {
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

// The lines that open and close a recipe block and name its title and keywords.
enum class Marker { begin, title, keywords, end };

// How ordinary exports spell them; the title and keywords follow theirs.
constexpr std::string_view plain_markers[] = {"-Begin Recipe Export-",
                                              "Title: ", "Keywords: ", "-End Recipe Export-"};

struct Adversary;

struct Writer {
  std::FILE* out = nullptr; // none: the text stays in buffer
  std::string buffer;
  std::uint64_t written = 0;
  std::string_view eol = "\r\n";
  Adversary* adversary = nullptr; // set: lines and markers are written adversarially

  void line(std::string_view text);
  void marker(Marker kind, std::string_view rest = {});
  void put(std::string_view text, std::string_view end) {
    buffer += text;
    buffer += end;
    if (out != nullptr && buffer.size() >= (1u << 20)) flush();
  }
  void flush() {
    std::fwrite(buffer.data(), 1, buffer.size(), out);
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

std::string recipe_title(Random& r) {
  const std::string_view dish = r.pick(dishes);
  return std::string(r.pick(adjectives)) + " " + std::string(dish);
}

std::string recipe_keywords(Random& r) {
  const std::string_view second = r.pick(categories);
  return std::string(r.pick(categories)) + ", " + std::string(second);
}

void header(Writer& w, Random& r, bool keywords = true) {
  w.marker(Marker::begin);
  w.marker(Marker::title, recipe_title(r));
  if (r.chance(5)) w.line("From the kitchen of Mrs. Smith");
  if (keywords) w.marker(Marker::keywords, recipe_keywords(r));
}

void ordinary_recipe(Writer& w, Random& r, int ingredient_lines, int direction_lines) {
  header(w, r);
  if (r.chance(60)) w.line(r.pick(servings_lines));
  if (r.chance(40)) w.line(r.pick(ingredient_headings));
  for (int i = 0; i < ingredient_lines; ++i) {
    if (r.chance(8)) w.line(r.pick(loose_ingredient_lines));
    if (r.chance(3)) w.line("----------SAUCE----------");
    w.line(ingredient_line(r));
  }
  if (r.chance(50)) w.line("Salt and pepper to taste");
  w.line("");
  if (r.chance(60)) w.line(r.pick(direction_headings));
  directions(w, r, direction_lines);
  if (r.chance(30)) w.line("");
  w.marker(Marker::end);
}

void text_only_recipe(Writer& w, Random& r) {
  header(w, r);
  w.line("A family favourite that needs no measuring at all.");
  directions(w, r, 3 + r.below(8));
  w.marker(Marker::end);
}

void double_column_recipe(Writer& w, Random& r) {
  header(w, r);
  for (int i = 0; i < 3 + r.below(5); ++i) {
    const std::string_view left_food = r.pick(foods);
    std::string left = std::to_string(1 + r.below(3)) + " c " + std::string(left_food);
    left.resize(38, ' ');
    const std::string_view right_food = r.pick(foods);
    w.line(left + std::to_string(1 + r.below(3)) + " tsp " + std::string(right_food));
  }
  w.line("");
  directions(w, r, 4 + r.below(6));
  w.marker(Marker::end);
}

void too_long_recipe(Writer& w, Random& r) {
  header(w, r);
  w.line(ingredient_line(r));
  w.line("1 1/2 - 2 1/2 cups milk");
  w.line(ingredient_line(r));
  w.line("");
  directions(w, r, 3 + r.below(5));
  w.marker(Marker::end);
}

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
      if (c == '\r' || c == '\n' || c == 0x1A) c = '?';
      bytes += c;
    }
    w.line(bytes);
    break;
  }
  case 2: // a block that never reaches its body
    header(w, r, false);
    w.marker(Marker::end);
    break;
  default: w.line(r.pick(junk_lines));
  }
}

// The measure table's line for a word: the name in columns 1-14, the code after.
std::string measure_entry(std::string_view name, std::string_view code) {
  std::string line(name);
  line.resize(14, ' ');
  line += code;
  return line;
}

// Adversarial exports: the ordinary shapes above, written with odd line ends,
// stray bytes and respelt markers, and the shapes below, which have exposed
// bugs in converters.

constexpr std::string_view line_ends[] = {"\r\n", "\n", "\r", "\r\r\n"};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_case(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = lower(c);
  return lowered;
}

// Lengths next to the widths of the fields and screens a line meets.
constexpr int critical_lengths[] = {0,  1,  15, 16, 17, 31, 32,  33,  62,  63,
                                    64, 65, 78, 79, 80, 81, 110, 111, 112, 120};

// A line length from 0 to 120, often a critical one.
std::size_t line_length(Random& r) {
  if (r.chance(55)) return static_cast<std::size_t>(r.pick(critical_lengths));
  return static_cast<std::size_t>(r.below(121));
}

// text cut, or filled up with words, to exactly length characters; it does
// not end in a blank, which a reader might drop.
std::string fit(Random& r, std::string text, std::size_t length) {
  while (text.size() < length) {
    if (!text.empty()) text += ' ';
    text += r.pick(direction_words);
  }
  text.resize(length);
  if (!text.empty() && text.back() == ' ') text.back() = '.';
  return text;
}

// Exactly bytes bytes of direction lines ended by CR LF; the last may lack
// its line end, for what follows to end it.
std::string filler(Random& r, std::uint64_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    std::string line = prose_line(r, 10 + r.below(70));
    const std::uint64_t left = bytes - text.size();
    if (line.size() + 2 > left) {
      line.resize(static_cast<std::size_t>(left));
      text += line;
    } else {
      text += line;
      text += "\r\n";
    }
  }
  return text;
}

// A few tabs, NULs, other control bytes and code page 437 letters put into
// or over text; never a line end or 1Ah.
void add_noise(Random& r, std::string& text) {
  const int count = 1 + r.below(3);
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(r.below(static_cast<int>(text.size()) + 1));
    int byte = 0;
    switch (r.below(5)) {
    case 0: byte = '\t'; break;
    case 1: byte = 0; break;
    case 2:
      byte = 1 + r.below(31);
      if (byte == '\n' || byte == '\r' || byte == 0x1A) byte = 0x7F;
      break;
    case 3: // the accented letters: 80h-9Ah and A0h-A5h
      byte = 0x80 + r.below(33);
      if (byte > 0x9A) byte += 5;
      break;
    default: byte = 0x80 + r.below(128);
    }
    const char c = static_cast<char>(byte);
    if (at < text.size() && r.chance(50))
      text[at] = c;
    else
      text.insert(at, 1, c);
  }
}

constexpr std::string_view canonical_markers[] = {"-Begin Recipe Export-",
                                                  "Title:", "Keywords:", "-End Recipe Export-"};
constexpr std::string_view begin_forms[] = {"-BEGIN",
                                            "-Begin",
                                            "-begin",
                                            "-BEGIN RECIPE EXPORT-",
                                            "-Begin Recipe Export",
                                            "-Begin Recipe",
                                            "- Begin Recipe Export -",
                                            "Begin Recipe Export-",
                                            "-BEGIN-",
                                            "--Begin Recipe Export--"};
constexpr std::string_view end_forms[] = {"-END",
                                          "-End",
                                          "-end",
                                          "-END RECIPE EXPORT-",
                                          "-End Recipe Export",
                                          "-End Recipe",
                                          "- End Recipe Export -",
                                          "End Recipe Export-",
                                          "-END-",
                                          "--End Recipe Export--"};
constexpr std::string_view title_forms[] = {"TITLE:", "title:",  "Title :", "Title",
                                            "TITLE",  "Titles:", "TITLE::"};
constexpr std::string_view keywords_forms[] = {"KEYWORDS:", "keywords:", "Keywords :", "Keywords",
                                               "KEYWORD:",  "Keyword:",  "KEYWORDS"};
constexpr std::string_view marker_prefixes[] = {" ",    "  ", "\t",  "xx", "Recipe ",
                                                "*** ", ">",  "1. ", "--"};
constexpr std::string_view marker_separators[] = {"", "  ", "\t", "   ", ": ", " \t "};
// What follows a marker on its line: text, blanks, and other markers.
constexpr std::string_view marker_suffixes[] = {" ",
                                                "   ",
                                                "\t",
                                                " QBook",
                                                " (continued)",
                                                "-----",
                                                " -Begin Recipe Export-",
                                                "-End Recipe Export-",
                                                " Title: Beef Stew",
                                                " TITLE:",
                                                " Keywords: Soups",
                                                " KEYWORDS:",
                                                " -END",
                                                " -BEGIN",
                                                "Title:",
                                                "Keywords:"};
// How often a marker of each kind is left out.
constexpr int omit_percent[] = {3, 4, 8, 4};

constexpr std::uint64_t reader_buffer = reader_buffer_bytes;

// What an adversarial export does to the lines the recipe builders write:
// their line ends, stray bytes, the spelling of the markers, and, in exports
// of a given size, where line ends fall against the reader's buffers.
struct Adversary {
  Random& r;
  std::string_view base_eol = "\r\n";
  bool mixed = false;         // the line ends change from block to block
  int mixed_eol_percent = 0;  // lines that end otherwise than base_eol
  int noise_percent = 0;      // lines that get stray bytes
  int respell_percent = 30;   // markers spelt otherwise than in plain_markers
  std::uint64_t boundary = 0; // the next buffer boundary to place a line end at; 0: none
  bool first_boundary = true;

  void choose_file_style() {
    const int style = r.below(100);
    if (style < 25) {
      // CR LF throughout
    } else if (style < 40) {
      mixed_eol_percent = 2;
    } else if (style < 55) {
      base_eol = "\n";
    } else if (style < 60) {
      base_eol = "\r";
    } else if (style < 63) {
      base_eol = "\r\r\n";
    } else {
      mixed = true;
      mixed_eol_percent = 15;
    }
    const int noise = r.below(10);
    noise_percent = noise < 2 ? 12 : noise < 7 ? 2 : 0;
    respell_percent = r.chance(25) ? 85 : 30;
  }

  void next_block() {
    if (mixed && r.chance(20)) base_eol = r.pick(line_ends);
  }

  void line(Writer& w, std::string_view text) {
    std::string bytes(text);
    if (r.chance(noise_percent)) add_noise(r, bytes);
    std::string_view end = base_eol;
    if (r.chance(mixed_eol_percent)) end = r.pick(line_ends);
    if (boundary != 0 && w.size() + bytes.size() + end.size() + 40 >= boundary) {
      const std::uint64_t at = boundary;
      boundary += reader_buffer;
      meet_boundary(w, at);
    }
    w.put(bytes, end);
  }

  std::string marker_text(Marker kind, std::string_view rest) {
    std::string text;
    if (r.chance(12)) text += r.pick(marker_prefixes);
    std::string word(canonical_markers[static_cast<int>(kind)]);
    if (r.chance(respell_percent)) {
      switch (kind) {
      case Marker::begin: word = r.pick(begin_forms); break;
      case Marker::title: word = r.pick(title_forms); break;
      case Marker::keywords: word = r.pick(keywords_forms); break;
      case Marker::end: word = r.pick(end_forms); break;
      }
    }
    const int letters = r.below(10);
    for (char& c : word) {
      if (letters == 0)
        c = upper(c);
      else if (letters == 1)
        c = lower(c);
      else if (letters == 2)
        c = r.chance(50) ? upper(c) : lower(c);
    }
    text += word;
    if (!rest.empty()) {
      if (r.chance(80))
        text += ' ';
      else
        text += r.pick(marker_separators);
      text += rest;
    }
    if (r.chance(10)) text += r.pick(marker_suffixes);
    return text;
  }

  void marker(Writer& w, Marker kind, std::string_view rest) {
    if (r.chance(omit_percent[static_cast<int>(kind)])) return;
    if (kind == Marker::title || kind == Marker::keywords) {
      const int empty = r.below(100);
      if (empty < 7)
        rest = {};
      else if (empty < 9)
        rest = "  ";
    }
    line(w, marker_text(kind, rest));
    if (r.chance(2)) line(w, marker_text(kind, rest)); // the same marker again
  }

  // Ends a line against the buffer boundary at: the first boundary always
  // gets a CR as the last byte of its buffer and the LF as the first of the
  // next; the others get a shape drawn.
  void meet_boundary(Writer& w, std::uint64_t at) {
    std::uint64_t end_at = at - 1;
    std::string_view end = "\r\n";
    const int shape = first_boundary ? 0 : r.below(8);
    first_boundary = false;
    switch (shape) {
    case 0: break;                  // CR | LF
    case 1: end_at = at - 2; break; // CR LF | the next line
    case 2:                         // CR CR | LF
      end_at = at - 2;
      end = "\r\r\n";
      break;
    case 3: end = "\r\r\n"; break; // CR | CR LF
    case 4: end = "\r"; break;     // a lone CR | the next line
    case 5:                        // a lone LF on either side
      end_at = at - 1 + r.below(2);
      end = "\n";
      break;
    case 6: end_at = at - 3 - r.below(30); break; // the next line crosses the boundary
    default: return;                              // wherever the lines fall
    }
    if (end_at < w.size()) return;
    w.buffer += filler(r, end_at - w.size());
    w.buffer += end;
  }

  // Fills the export up to exactly target bytes, meeting the boundaries on the way.
  void pad_to(Writer& w, std::uint64_t target) {
    while (boundary != 0 && boundary + (first_boundary ? 1 : 2) <= target) {
      const std::uint64_t at = boundary;
      boundary += reader_buffer;
      meet_boundary(w, at);
    }
    w.buffer += filler(r, target - w.size());
  }
};

constexpr std::string_view accented_foods[] = {
    "cr\x8Ame fra\x8C"
    "che",
    "pur\x82"
    "e de tomates",
    "jalape\xA4o peppers, seeded",
    "p\x83t\x82 de campagne",
    "gruy\x8Are cheese, grated",
    "pi\xA4"
    "a colada mix",
    "m\x81sli",
    "cr\x88pes, cut in strips",
};
constexpr std::string_view accented_titles[] = {"Cr\x88pes Suzette",
                                                "Caf\x82 au Lait",
                                                "Jalape\xA4o Poppers",
                                                "Cr\x8Ame Br\x96l\x82"
                                                "e",
                                                "Sm\x94rg\x86sbord",
                                                "Bouillabaisse \x85 la Maison"};
constexpr std::string_view dangling_quantities[] = {
    "1", "2", "3", "4", "12", "1/2", "1/4", "3/4", "2/3", "1 1/2", "1.5", "2.5", "0.5", "10"};
constexpr std::string_view dangling_dashes[] = {" - ",  " - ",   " - ",  " - ",
                                                " -  ", "  -  ", " -\t", "  - "};
constexpr std::string_view dangling_ends[] = {"", "", "", "", " ", "  ", "\t", "   "};
constexpr std::string_view range_quantities[] = {
    "2-3",   "1 - 1 1/2", "1/2-3/4", "1 1/2 - 2 1/2", "2 - 3",         "1-1/2",  "1/2 - 1", "3-4",
    "10-12", "1 -1/2",    "1- 2",    "1 1/2-2",       "2 1/4 - 3 3/4", "1/2--1", "1-2-3"};
constexpr std::string_view odd_dash_lines[] = {
    "1 -",        "- 1 c flour", "1 c - flour", "-1 c sugar", "1/2 -", "2 -- c", "- - -",
    "1 - - cups", "-",           "--",          "1-",         "-lb",   "c -"};
constexpr std::string_view wide_quantities[] = {
    "1 1/2 - 2 1/2", "12 1/2 - 13 3/4", "2 2/3-3 1/3",     "10 1/2 - 12 3/4", "1000",
    "1 1/2 1/4",     "12345678",        "1/2 - 1 1/2 - 2", "0.3333333"};
constexpr std::string_view sub_headings[] = {
    "FILLING:",  "CRUST:",   "SAUCE:",   "TOPPING:",       "FOR THE GLAZE:", "DOUGH",
    "MARINADE:", "Filling:", "FROSTING", "CRUMB TOPPING:", "FOR THE CAKE",   "ASSEMBLY:"};
constexpr std::string_view more_servings_lines[] = {
    "Serves: 4",           "SERVINGS: 6", "Serves",      "Servings:",      "Serves 4 to 6",
    "Yield: 1 9-inch pie", "SERVES 8",    "servings: 2", "Servings: 4 - 6"};
constexpr std::string_view more_direction_headings[] = {
    "DIRECTIONS", "Directions", "METHOD:", "Preparation:", "DIRECTIONS:  ", "INSTRUCTIONS"};

// A quantity, a dash and a unit word with nothing after it: "1/2 - cups".
std::string dangling_unit_line(Random& r) {
  std::string line(r.pick(dangling_quantities));
  line += r.pick(dangling_dashes);
  line += r.pick(unit_words);
  line += r.pick(dangling_ends);
  return line;
}

// Ranges and dashes: "2-3 c flour", "1 1/2 - 2 1/2 qt", "2-lb roast", "1 -".
std::string range_line(Random& r) {
  std::string line;
  switch (r.below(7)) {
  case 0:
    line = r.pick(range_quantities);
    line += ' ';
    line += r.pick(unit_words);
    line += ' ';
    line += r.pick(foods);
    break;
  case 1:
    line = r.pick(range_quantities);
    line += ' ';
    line += r.pick(unit_words);
    break;
  case 2:
    line = std::to_string(1 + r.below(5));
    line += '-';
    line += r.pick(glued_units);
    if (r.chance(60)) {
      line += ' ';
      line += r.pick(foods);
    }
    break;
  case 3:
    line = r.pick(range_quantities);
    line += " - ";
    line += r.pick(unit_words);
    break;
  case 4:
    line = r.pick(range_quantities);
    line += r.pick(glued_units);
    line += ' ';
    line += r.pick(foods);
    break;
  case 5:
    line = r.pick(range_quantities);
    line += ' ';
    line += r.pick(foods);
    break;
  default: line = r.pick(odd_dash_lines);
  }
  return line;
}

std::string separator_line(Random& r) {
  switch (r.below(5)) {
  case 0: return std::string(static_cast<std::size_t>(1 + r.below(100)), '-');
  case 1: {
    std::string line;
    const int dashes = 1 + r.below(20);
    for (int i = 0; i < dashes; ++i) line += "- ";
    return line;
  }
  case 2: {
    const std::string dashes(static_cast<std::size_t>(2 + r.below(12)), '-');
    return dashes + std::string(r.pick(sub_headings)) + dashes;
  }
  case 3: return std::string(static_cast<std::size_t>(1 + r.below(80)), '=');
  default: return "----------SAUCE----------";
  }
}

// Two ingredients on one line, apart by a run of blanks (or a tab).
std::string double_column_line(Random& r) {
  std::string line = ingredient_line(r);
  const std::size_t column = static_cast<std::size_t>(16 + r.below(32));
  if (r.chance(12))
    line += '\t';
  else if (line.size() + 2 <= column)
    line.resize(column, ' ');
  else
    line.append(static_cast<std::size_t>(2 + r.below(6)), ' ');
  line += ingredient_line(r);
  return line;
}

std::string wide_quantity_line(Random& r) {
  std::string line(r.pick(wide_quantities));
  line += ' ';
  line += r.pick(unit_words);
  if (r.chance(60)) {
    line += ' ';
    line += r.pick(foods);
  }
  return line;
}

std::string accented_ingredient_line(Random& r) {
  std::string line(r.pick(dangling_quantities));
  line += ' ';
  line += r.pick(unit_words);
  line += ' ';
  line += r.pick(accented_foods);
  return line;
}

std::string adversarial_title(Random& r) {
  const int shape = r.below(100);
  if (shape < 10) return std::string(r.pick(accented_titles));
  if (shape < 25) {
    const std::size_t length = line_length(r);
    return fit(r, recipe_title(r), length);
  }
  if (shape < 28) return {};
  return recipe_title(r);
}

std::string adversarial_keywords(Random& r) {
  const int shape = r.below(100);
  if (shape < 8) { // a long list
    std::string list;
    const int count = 3 + r.below(12);
    for (int i = 0; i < count; ++i) {
      if (i > 0) list += ", ";
      list += r.pick(categories);
    }
    return list;
  }
  if (shape < 20) {
    const std::size_t length = line_length(r);
    return fit(r, recipe_keywords(r), length);
  }
  if (shape < 24) return {};
  return recipe_keywords(r);
}

// A header with its markers in odd orders, several on one line, or missing.
void adversarial_header(Writer& w, Random& r) {
  Adversary& a = *w.adversary;
  const std::string title = adversarial_title(r);
  const std::string keywords = adversarial_keywords(r);
  const int order = r.below(100);
  if (order < 5) { // begin and title on one line
    std::string line = a.marker_text(Marker::begin, {});
    line += ' ';
    line += a.marker_text(Marker::title, title);
    w.line(line);
    w.marker(Marker::keywords, keywords);
  } else if (order < 9) { // title and keywords on one line
    w.marker(Marker::begin);
    std::string line = a.marker_text(Marker::title, title);
    line += ' ';
    line += a.marker_text(Marker::keywords, keywords);
    w.line(line);
  } else if (order < 11) { // the whole header on one line
    std::string line = a.marker_text(Marker::begin, {});
    line += a.marker_text(Marker::title, title);
    line += ' ';
    line += a.marker_text(Marker::keywords, keywords);
    w.line(line);
  } else if (order < 14) { // keywords before the title
    w.marker(Marker::begin);
    w.marker(Marker::keywords, keywords);
    w.marker(Marker::title, title);
  } else if (order < 16) { // two titles
    w.marker(Marker::begin);
    w.marker(Marker::title, title);
    w.marker(Marker::title, recipe_title(r));
    w.marker(Marker::keywords, keywords);
  } else if (order < 19) { // no begin: the block starts at its title
    w.marker(Marker::title, title);
    w.marker(Marker::keywords, keywords);
  } else {
    w.marker(Marker::begin);
    w.marker(Marker::title, title);
    if (r.chance(5)) w.line("From the kitchen of Mrs. Smith");
    w.marker(Marker::keywords, keywords);
  }
}

void adversarial_ingredients(Writer& w, Random& r, int lines) {
  if (lines > 0 && r.chance(8)) w.line(dangling_unit_line(r)); // the first measured line
  for (int i = 0; i < lines; ++i) {
    const int shape = r.below(100);
    if (shape < 50) {
      w.line(ingredient_line(r));
      if (r.chance(20)) w.line(dangling_unit_line(r));
    } else if (shape < 60) {
      w.line(range_line(r));
    } else if (shape < 66) {
      w.line(double_column_line(r));
    } else if (shape < 70) {
      w.line(r.pick(sub_headings));
    } else if (shape < 73) {
      w.line(separator_line(r));
    } else if (shape < 76) {
      w.line(r.pick(loose_ingredient_lines));
    } else if (shape < 79) {
      w.line("");
    } else if (shape < 82) {
      w.line(dangling_unit_line(r));
    } else if (shape < 88) {
      const std::size_t length = line_length(r);
      w.line(fit(r, ingredient_line(r), length));
    } else if (shape < 91) { // long
      const std::size_t length = static_cast<std::size_t>(80 + r.below(60));
      w.line(fit(r, ingredient_line(r), length));
    } else if (shape < 94) {
      w.line(wide_quantity_line(r));
    } else if (shape < 97) {
      w.line(accented_ingredient_line(r));
    } else { // trailing blanks
      std::string line = ingredient_line(r);
      line.append(static_cast<std::size_t>(1 + r.below(40)), ' ');
      w.line(line);
    }
  }
}

void adversarial_directions(Writer& w, Random& r, int lines) {
  for (int i = 0; i < lines; ++i) {
    const int shape = r.below(100);
    if (shape < 6) {
      w.line("");
    } else if (shape < 10) {
      w.line(r.pick(sub_headings));
    } else if (shape < 14) { // long
      w.line(prose_line(r, 120 + r.below(200)));
    } else if (shape < 40) {
      const std::size_t length = line_length(r);
      w.line(fit(r, prose_line(r, 20), length));
    } else if (shape < 43) { // looks like an ingredient
      w.line(ingredient_line(r));
    } else if (shape < 45) {
      w.line(dangling_unit_line(r));
    } else if (shape < 47) { // blanks only
      w.line(std::string(static_cast<std::size_t>(r.below(100)), ' '));
    } else {
      w.line(prose_line(r, 40 + r.below(38)));
    }
  }
}

void adversarial_recipe(Writer& w, Random& r) {
  adversarial_header(w, r);
  const int servings = r.below(100);
  if (servings < 30)
    w.line(r.pick(servings_lines));
  else if (servings < 45)
    w.line(r.pick(more_servings_lines));
  if (r.chance(30)) w.line(r.pick(ingredient_headings));
  const int size = r.below(100);
  int ingredients = 1 + r.below(15);
  int direction_lines = r.below(13);
  if (size < 3)
    ingredients = 91 + r.below(30);
  else if (size < 5)
    direction_lines = 201 + r.below(60);
  else if (size < 10)
    ingredients = 0;
  adversarial_ingredients(w, r, ingredients);
  if (r.chance(80)) w.line("");
  const int heading = r.below(100);
  if (heading < 35)
    w.line(r.pick(direction_headings));
  else if (heading < 50)
    w.line(r.pick(more_direction_headings));
  adversarial_directions(w, r, direction_lines);
  if (r.chance(20)) w.line("");
  w.marker(Marker::end);
}

void adversarial_junk(Writer& w, Random& r) {
  switch (r.below(9)) {
  case 0: junk(w, r); break;
  case 1: w.marker(Marker::end); break; // an end without a begin
  case 2: w.marker(Marker::title, recipe_title(r)); break;
  case 3: w.marker(Marker::keywords, recipe_keywords(r)); break;
  case 4: {
    const std::size_t length = line_length(r);
    w.line(fit(r, {}, length));
    break;
  }
  case 5: w.line(separator_line(r)); break;
  case 6: { // blank lines, some of blanks or tabs
    const int lines = 1 + r.below(4);
    for (int i = 0; i < lines; ++i) {
      const char blank = r.chance(70) ? ' ' : '\t';
      w.line(std::string(static_cast<std::size_t>(r.below(20)), blank));
    }
    break;
  }
  case 7: // a block that never ends
    w.marker(Marker::begin);
    w.marker(Marker::title, recipe_title(r));
    w.line(ingredient_line(r));
    break;
  default: { // every control byte but the line ends and 1Ah, and maybe the upper half
    std::string bytes;
    for (int c = 0; c < 0x20; ++c)
      if (c != '\n' && c != '\r' && c != 0x1A) bytes += static_cast<char>(c);
    if (r.chance(50))
      for (int c = 0x80; c < 0x100; ++c) bytes += static_cast<char>(c);
    w.line(bytes);
  }
  }
}

// One block of an adversarial export: maybe junk, then a recipe of one of
// the ordinary shapes or an adversarial one.
void adversarial_block(Writer& w, Random& r) {
  w.adversary->next_block();
  if (r.chance(15)) adversarial_junk(w, r);
  const int shape = r.below(100);
  if (shape < 8) {
    text_only_recipe(w, r);
  } else if (shape < 14) {
    double_column_recipe(w, r);
  } else if (shape < 19) {
    too_long_recipe(w, r);
  } else if (shape < 20) {
    ordinary_recipe(w, r, 95, 20);
  } else if (shape < 21) {
    ordinary_recipe(w, r, 5, 210);
  } else if (shape < 32) {
    const int direction_lines = 2 + r.below(10);
    ordinary_recipe(w, r, 4 + r.below(12), direction_lines);
  } else {
    adversarial_recipe(w, r);
  }
}

// The end of an adversarial export: mostly 1Ah, sometimes nothing, a last
// line without its line end, or text after the 1Ah.
void end_export(Writer& w, Random& r) {
  const int end = r.below(10);
  if (end < 6) {
    w.buffer += '\x1A';
  } else if (end < 9) {
    if (end == 8)
      while (!w.buffer.empty() && (w.buffer.back() == '\r' || w.buffer.back() == '\n'))
        w.buffer.pop_back();
    if (r.chance(50)) w.buffer += '\x1A';
  } else {
    w.buffer += '\x1A';
    w.buffer += "-Begin Recipe Export-\r\nTitle: After the end\r\n";
  }
}

constexpr std::pair<std::string_view, std::string_view> extra_measures[] = {
    {"T", "tb"},     {"T.", "tb"},     {"TSPS", "ts"},    {"QUARTS", "qt"},
    {"PINTS", "pt"}, {"GALLON", "ga"}, {"DASHES", "ds"},  {"PINCHES", "pn"},
    {"PKGS", "pk"},  {"STICK", "st"},  {"ENVELOPE", "en"}};
constexpr std::string_view measure_codes[] = {
    "c ", "tb", "ts", "oz", "lb", "pk", "cn", "pt", "qt", "ga", "pn", "ds", "dr", "cl", "sl",
    "sm", "md", "lg", "ml", "l ", "g ", "kg", "bn", "ea", "fl", "x ", "  ", "ZZ", "c",  "T"};
constexpr std::string_view long_measure_names[] = {"TABLESPOONSFULL", "HEAPINGTABLESPOON",
                                                   "TEASPOONFULSXXX", "CONTAINERSOFSTUFF"};
// Words the table must not lack for the recipes to be measured.
constexpr std::string_view needed_measures[] = {"C", "LB", "T"};

// A measure line that is not a 14-column name with a 2-character code.
std::string odd_measure_line(Random& r) {
  const auto& [name, code] = r.pick(measures);
  std::string line(name);
  std::size_t width = 14;  // the name is padded with blanks to this width
  std::string after(code); // and this follows it
  switch (r.below(10)) {
  case 0: width = static_cast<std::size_t>(r.below(14)); break;     // padded short of 14
  case 1: width = static_cast<std::size_t>(15 + r.below(5)); break; // padded beyond
  case 2:                                                           // a name of over 14 letters
    line = r.pick(long_measure_names);
    if (r.chance(50)) line += ' ';
    break;
  case 3: after.clear(); break; // no code
  case 4:                       // a short line: the name alone
    width = 0;
    after.clear();
    break;
  case 5: after.resize(1); break;    // a one-character code
  case 6: after += "  extra"; break; // text after the code
  case 7:                            // a tab for the blanks
    width = 0;
    after.insert(0, 1, '\t');
    break;
  case 8: add_noise(r, line); break; // a stray byte in the name
  default: return std::string(static_cast<std::size_t>(r.below(20)), ' '); // blank
  }
  if (line.size() < width) line.resize(width, ' ');
  return line + after;
}

std::string adversarial_measure_table(Random& r) {
  const int style = r.below(100);
  if (style < 3) return {};
  std::vector<std::string> lines;
  const bool whole = style < 35;
  for (const auto& [name, code] : measures)
    if (whole || r.chance(70)) lines.push_back(measure_entry(name, code));
  for (const auto& [name, code] : extra_measures)
    if (r.chance(30)) lines.push_back(measure_entry(name, code));
  if (r.chance(25)) { // lower-case names
    const int count = 1 + r.below(6);
    for (int i = 0; i < count; ++i) {
      const auto& [name, code] = r.pick(measures);
      lines.push_back(measure_entry(lower_case(name), code));
    }
  }
  if (r.chance(35)) { // later entries of a name, with another code
    const int count = 1 + r.below(5);
    for (int i = 0; i < count; ++i) {
      const std::string_view name = r.pick(measures).first;
      lines.push_back(measure_entry(name, r.pick(measure_codes)));
    }
  }
  if (r.chance(15)) { // in another order
    for (std::size_t i = lines.size(); i > 1; --i) {
      const std::size_t j = static_cast<std::size_t>(r.below(static_cast<int>(i)));
      std::swap(lines[i - 1], lines[j]);
    }
  }
  for (const std::string_view needed : needed_measures) {
    if (!r.chance(12)) continue;
    const std::string name = measure_entry(needed, {});
    std::erase_if(lines, [&](const std::string& line) { return line.starts_with(name); });
  }
  if (r.chance(40)) {
    const int count = 1 + r.below(6);
    for (int i = 0; i < count; ++i) {
      const std::size_t at = static_cast<std::size_t>(r.below(static_cast<int>(lines.size()) + 1));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), odd_measure_line(r));
    }
  }
  if (r.chance(15)) { // over 150 lines: the ones after the 150th do not count
    for (std::size_t i = 0; lines.size() < 150; ++i) {
      const auto& [name, code] = measures[i % std::size(measures)];
      lines.push_back(measure_entry(name, code));
    }
    const int count = 1 + r.below(10);
    for (int i = 0; i < count; ++i) {
      if (r.chance(50)) {
        const auto& [name, code] = r.pick(extra_measures);
        lines.push_back(measure_entry(name, code));
      } else {
        const std::string_view name = r.pick(measures).first;
        lines.push_back(measure_entry(name, r.pick(measure_codes)));
      }
    }
  }
  const int ends = r.below(100);
  std::string_view eol = "\r\n";
  if (ends < 15)
    eol = "\n";
  else if (ends < 20)
    eol = "\r";
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 == lines.size() && r.chance(15)) break; // the last line without its end
    if (ends >= 20 && ends < 30)
      text += r.pick(line_ends);
    else
      text += eol;
  }
  if (r.chance(10)) text += '\x1A';
  return text;
}

void Writer::line(std::string_view text) {
  if (adversary != nullptr)
    adversary->line(*this, text);
  else
    put(text, eol);
}

void Writer::marker(Marker kind, std::string_view rest) {
  if (adversary != nullptr) {
    adversary->marker(*this, kind, rest);
    return;
  }
  std::string text(plain_markers[static_cast<int>(kind)]);
  text += rest;
  put(text, eol);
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
  const std::string text = measure_table_text();
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

std::string measure_table_text() {
  std::string text;
  for (const auto& [name, code] : measures) {
    text += measure_entry(name, code);
    text += "\r\n";
  }
  return text;
}

std::string generate_adversarial_measure_table(std::uint64_t seed) {
  Random r{Random{seed ^ 0x4D45415355524553ull}.next()};
  return adversarial_measure_table(r);
}

GeneratedCase generate_adversarial_case(std::uint64_t seed, std::size_t recipes) {
  GeneratedCase c;
  c.measure_table = generate_adversarial_measure_table(seed);
  Random r{seed};
  Adversary a{r};
  a.choose_file_style();
  Writer w;
  w.adversary = &a;
  std::size_t early_end = recipes + 1; // the block before which a 1Ah ends the file early
  if (r.chance(10)) early_end = static_cast<std::size_t>(r.below(static_cast<int>(recipes) + 1));
  for (std::size_t i = 0; i < recipes; ++i) {
    if (i == early_end) {
      if (r.chance(50)) w.buffer += "The rest of this file is lost";
      w.buffer += '\x1A';
    }
    adversarial_block(w, r);
  }
  end_export(w, r);
  c.export_text = std::move(w.buffer);
  return c;
}

std::string generate_adversarial_export_of_size(std::uint64_t seed, std::size_t bytes) {
  Random r{seed};
  Adversary a{r};
  a.choose_file_style();
  a.boundary = reader_buffer;
  Writer w;
  w.adversary = &a;
  const std::string_view tail = bytes > 0 && r.chance(75) ? "\x1A" : "";
  const std::uint64_t target = bytes - tail.size();
  // Whole blocks while they fit; the one that does not is taken back.
  for (;;) {
    const std::size_t size = w.buffer.size();
    const std::uint64_t boundary = a.boundary;
    const bool first_boundary = a.first_boundary;
    adversarial_block(w, r);
    if (w.size() > target) {
      w.buffer.resize(size);
      a.boundary = boundary;
      a.first_boundary = first_boundary;
      break;
    }
  }
  a.pad_to(w, target);
  w.buffer += tail;
  return std::move(w.buffer);
}

} // namespace bench
