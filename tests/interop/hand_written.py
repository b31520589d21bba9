"""A QBook export written by hand: the kinds of line that importers have
read wrong from a Meal-Master file, and those that each importer keeps in a
way of its own. Code page 437, CR LF line ends.

- amounts that are no Meal-Master number: a range joined by "-", "2 16-oz
  cans", "10 - 12", "1,001 to 3,000 ft.", "1) Mix";
- sub-headings of the ingredient list: "--- INGREDIENTS ---", "*GUMBO*",
  "FILLING:";
- a TAB; servings "(about 20)"; a title with a trailing blank;
- direction lines that start like an ingredient line: "1 hour or until",
  "a small bowl", "A is for";
- "(optional)", a leading 1/4 sign (ACh), "Serves: 8" in the directions, "&",
  a "Note:" line, a line that starts with a colon, a line of stars, accented
  letters.
"""

EXPORT = """Exported from QBook

-Begin Recipe Export-
Title: Irish Soda Bread 
Keywords: Breads, Quick
Makes (about 20)
3 1/2-4 c flour
1 tsp baking soda
1 tsp salt
2\tT. margarine, melted
1 1/2 c buttermilk
1/2 c raisins (optional)

Heat the oven to 375 degrees. Mix the flour, soda and salt in a large bowl. Bake for
1 hour or until a toothpick comes out clean.
Serves: 8
-End Recipe Export-
-Begin Recipe Export-
Title: Seafood Gumbo
Keywords: Soups, Seafood
Serves 8
--- INGREDIENTS ---
*GUMBO*
1/2 c oil
1/2 c flour
2 16-oz cans tomatoes
10 - 12 ice cubes
FILLING:
1 lb shrimp, peeled
\xac c parsley, chopped
1 c cr\x8ame fra\x8cche

Make a dark roux of the oil & the flour, stirring all the time. In
a small bowl, beat the eggs with the cream & the parsley.
* * *
Note: the roux burns easily.
-End Recipe Export-
-Begin Recipe Export-
Title: Swedish Meatballs
Keywords: Main Dish, Beef
Serves 4
1 lb ground beef
1 egg
1) Mix the meatballs
1,001 to 3,000 ft.
1/4 c milk

Shape the meat into balls and brown them in butter; keep them warm.
A is for apple: serve a slice of one with them.
:Serve hot with noodles.
-End Recipe Export-
"""


def write(path):
    path.write_bytes(EXPORT.replace("\n", "\r\n").encode("latin-1"))
