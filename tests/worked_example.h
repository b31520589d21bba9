// The converter's worked example: its measure table, its QBook recipe and the
// Meal-Master record it gives, shared by the tests that convert it.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// CUPS, CUP and C for cups, OZ and CANS, and no entry for T.
inline std::vector<std::string> worked_measures() {
  return {"CUPS          c ", "CUP           c ", "C             c ", "OZ            oz",
          "CANS          cn"};
}

inline std::vector<std::string> worked_recipe() {
  return {"-Begin Recipe Export-",
          "Title: Apple Pie",
          "Keywords: Desserts, Pies",
          "Serves 6-8",
          "INGREDIENTS",
          "2c flour",
          "1 1/2 cups sugar, sifted",
          "2-3 cups milk",
          "2 16 oz cans tomatoes",
          "1 t. salt",
          "Salt and pepper to taste",
          "1 cup",
          "2 c all purpose flour, sifted twice",
          "",
          "DIRECTIONS:",
          "Mix the flour and the sugar in a large bowl until the mixture looks even.",
          "Bake at 350 degrees for 45 minutes.",
          "",
          "-End Recipe Export-"};
}

// The record of the recipe as the number-th of a run, with extra direction
// lines after its last one.
inline std::vector<std::string> worked_record(int number,
                                              const std::vector<std::string>& directions = {}) {
  std::vector<std::string> lines = {
      "------ Recipe in Meal-Master V7.0 format---Larder Converter Ver 1.0.0 " +
          std::to_string(number),
      " ",
      "     Title: Apple Pie",
      "Categories: Desserts, Pies",
      "  Servings: 6",
      " ",
      "           INGREDIENTS",
      "      2 c  flour",
      "  1 1/2 c  sugar, sifted",
      "      2 c  To 3 c milk",
      "      2    16 oz cans tomatoes",
      "      1 ts salt",
      "           Salt and pepper to taste",
      "      1 c  cup",
      "      2 c  all purpose flour, sifted",
      "           -twice",
      "Serves 6-8",
      "",
      "DIRECTIONS:",
      "Mix the flour and the sugar in a large bowl until the mixture looks even.",
      "Bake at 350 degrees for 45 minutes."};
  lines.insert(lines.end(), directions.begin(), directions.end());
  lines.push_back(std::string(80, '-'));
  return lines;
}

} // namespace test_support
