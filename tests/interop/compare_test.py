"""The record reader and the comparison of the importer test, on small
records written by hand."""

import copy
import unittest

import compare
import mealmaster

RECORD = "\r\n".join([
    "MMMMM----- Recipe via Meal-Master (tm) v8.05",
    "",
    "      Title: Plum Cake ",
    " Categories: Cakes, Fruit",
    "   Servings: 8)",
    "",
    "      1 1/2 c  flour",  # seven columns of amount: not an ingredient line here
    "",
])

LAYOUT = "\n".join([
    "------ Recipe in Meal-Master format",
    "     Title: Plum Cake",
    "Categories: Cakes, Fruit",
    "  Servings: 8",
    "",
    "  1 1/2 c  flour, sifted,",
    "           -then measured",
    "      2 zz plums (optional)",
    "  10-12    almonds",
    "-----TOPPING-----",
    "    1.5 ts cinnamon",
    "           butter for the pan",
    "           \u00bc c parsley",
    "",
    "Mix well.",
    "Serves: 10",
    "",
    "      2 c  sugar",
    "-----",
])


class ReaderTest(unittest.TestCase):
    def test_fields_of_a_record(self):
        (record,) = mealmaster.read_records(LAYOUT.encode("cp437"), "cp437")
        self.assertEqual((record.title, record.categories, record.servings), ("Plum Cake", ["Cakes", "Fruit"], 8))
        self.assertEqual([(i.amount, i.unit, i.item, i.group) for i in record.ingredients], [
            ("1 1/2", "c", "flour, sifted, then measured", ""),
            ("2", "zz", "plums (optional)", ""),
            ("10-12", "", "almonds", ""),
            ("1.5", "ts", "cinnamon", "TOPPING"),
            ("", "", "butter for the pan", "TOPPING"),
            ("", "", "\u00bc c parsley", "TOPPING"),
        ])
        self.assertEqual(record.directions, ["Mix well.", "Serves: 10", "", "      2 c  sugar"])
        self.assertEqual([rule for _, rule in record.violations], [
            "unit 'zz' is not a code", "amount '10-12' is not a number", "ingredient line in the directions"])

    def test_rules_a_header_breaks(self):
        (record,) = mealmaster.read_records(RECORD.encode(), "cp437")
        self.assertEqual((record.title, record.servings, record.servings_rest), ("Plum Cake", 8, ")"))
        self.assertEqual(record.ingredients, [])
        self.assertEqual([rule for _, rule in record.violations], [
            "no end line", "trailing blanks", "servings line holds more than a whole number"])

    def test_numbers(self):
        for text, value in [("3", 3), ("1/2", 0.5), ("1 1/2", 1.5), ("1.25", 1.25), (".5", 0.5), ("10-12", None),
                            ("1,001", None), ("1)", None), ("1 / 2", None), ("1/0", None)]:
            with self.subTest(text=text):
                self.assertEqual(mealmaster.number_value(text), value)


def gourmand_recipe():
    """What Gourmand stores from LAYOUT when it reads it right."""
    row = lambda amount, unit, item, group="", optional=False, rangeamount=None: dict(
        amount=amount, rangeamount=rangeamount, unit=unit, item=item, optional=optional, group=group)
    return dict(title="Plum Cake", categories=["Cakes", "Fruit"], yields=10.0, yield_unit="servings",
                instructions="Mix well.\n2 c sugar", modifications="", ingredients=[
                    row(1.5, "c", "flour, sifted, then measured"), row(2.0, "zz", "plums", optional=True),
                    row(10.0, "", "almonds", rangeamount=12.0), row(1.5, "tsp", "cinnamon", "Topping"),
                    row(None, "", "butter for the pan", "Topping"), row(0.25, "c", "parsley", "Topping")])


class CompareTest(unittest.TestCase):
    def setUp(self):
        (self.record,) = mealmaster.read_records(LAYOUT.encode("cp437"), "cp437")

    def test_the_importers_own_ways_are_no_difference(self):
        result = compare.compare("Gourmand", [self.record], [gourmand_recipe()], "fixture")
        # The stated "10-12" is no number: stored as a range, it still differs.
        self.assertEqual(result.differences, [
            "Gourmand, fixture, record at line 1 ('Plum Cake'): row at line 9, amount: states '10-12', stored '10-12'"])
        self.assertEqual(result.counts.item_exact, 6)
        for rule in ("gourmand_units", "gourmand_optional", "gourmand_group_case", "gourmand_attribute_lines",
                     "gourmand_reread"):
            self.assertIn(rule, result.rules_used)

    def test_every_other_difference_is_listed(self):
        cases = [
            ("amount", lambda r: r["ingredients"][0].update(amount=1.0), "row at line 6, amount: states 1 1/2"),
            ("unit", lambda r: r["ingredients"][3].update(unit="Tbs"), "row at line 11, unit"),
            ("item", lambda r: r["ingredients"][0].update(item="flour, sifted,"), "row at line 6, item"),
            ("flag", lambda r: r["ingredients"][1].update(optional=False), "row at line 8, item"),
            ("group", lambda r: r["ingredients"][4].update(group=""), "row at line 12, group"),
            ("missing", lambda r: r["ingredients"].pop(4), "ingredient row at line 12"),
            ("added", lambda r: r["ingredients"].append(dict(r["ingredients"][0], item="x")), "stored Row("),
            ("servings", lambda r: r.update(yields=8.0), "servings: states 10"),
            ("directions", lambda r: r.update(instructions="Mix well."), "directions"),
            ("title", lambda r: r.update(title="Plum Cake "), "title: states 'Plum Cake'"),
            ("another recipe", lambda r: r.update(title="Pear Cake"), "states a record, stored nothing"),
        ]
        (baseline,) = compare.compare("Gourmand", [self.record], [gourmand_recipe()], "fixture").differences
        for name, change, difference in cases:
            with self.subTest(name):
                recipe = copy.deepcopy(gourmand_recipe())
                change(recipe)
                differences = compare.compare("Gourmand", [self.record], [recipe], "fixture").differences
                others = [d for d in differences if d != baseline]
                self.assertEqual(len(others), 1 if name != "another recipe" else 2, differences)
                self.assertIn(difference, others[0])

    def test_anymeal_rows(self):
        stored = dict(title="Plum Cake", servings=8, servings_unit="", categories=["Fruit", "Cakes"],
                      sections=[(4, "TOPPING")], instructions=["Mix well. Serves: 10", "", "2 c sugar"],
                      ingredients=[dict(integer=1, numerator=1, denominator=2, decimal=0.0, unit="c ",
                                        item="flour, sifted, then measured"),
                                   dict(integer=2, numerator=0, denominator=1, decimal=0.0, unit="zz",
                                        item="plums (optional)"),
                                   dict(integer=10, numerator=0, denominator=1, decimal=0.0, unit="  ",
                                        item="-12 almonds"),
                                   dict(integer=0, numerator=0, denominator=1, decimal=1.5, unit="ts",
                                        item="cinnamon"),
                                   dict(integer=0, numerator=0, denominator=1, decimal=0.0, unit="  ",
                                        item="butter for the pan"),
                                   dict(integer=0, numerator=0, denominator=1, decimal=0.0, unit="  ",
                                        item="\u00bc c parsley")])
        result = compare.compare("AnyMeal", [self.record], [stored], "fixture")
        self.assertEqual([d.split(": ", 1)[1] for d in result.differences], [
            "row at line 9, amount: states '10-12', stored 10", "row at line 9, item: states 'almonds', "
                                                               "stored '-12 almonds'"])
        self.assertEqual((result.counts.group_exact, result.counts.categories_exact), (6, 1))


if __name__ == "__main__":
    unittest.main()
