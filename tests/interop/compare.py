"""What an importer stored against what each record states, field by field.

Before comparing, the record is put the way the importer keeps such a record
when it reads it right: only the differences in NORMALISATIONS, which are the
importer's own way of storing a field, are taken out. Everything else that
differs is a difference, and is listed.
"""

import difflib
import html
import re
from dataclasses import dataclass, field
from fractions import Fraction

from mealmaster import number_value

# Gourmand's own table (its plug-in's unit_conv), from the code to its word.
GOURMAND_UNITS = {"ts": "tsp", "tb": "Tbs", "sm": "small", "md": "medium", "ea": "", "lg": "large", "pn": "pinch",
                  "ds": "dash", "T": "tbs", "t": "tsp", "pk": "package", "x": ""}

# The importers' own ways of keeping a field, each taken out before the
# comparison; the run counts how often each applied to a field compared.
NORMALISATIONS = {
    "reflow": "both re-flow the direction lines into paragraphs: directions are compared as their words",
    "gourmand_float": "Gourmand stores an amount as a floating-point number: compared by value",
    "gourmand_units": "Gourmand writes unit codes as words of its own: " + ", ".join(
        f"{code} {word or 'none'}" for code, word in GOURMAND_UNITS.items()),
    "gourmand_optional": "Gourmand moves a trailing \"optional\" or \"(optional)\" of the item to a flag of its own",
    "gourmand_blanks": "Gourmand collapses runs of blanks in titles, categories and items",
    "gourmand_reread": "Gourmand reads the text of a row without amount and unit as an ingredient line of its own "
                       "(\"4tbsp cinnamon\": 4, tbsp, cinnamon; a leading \u00bc: 0.25): the same when it is the "
                       "row's text",
    "gourmand_group_case": "Gourmand writes group names in title case",
    "gourmand_attribute_lines": "Gourmand takes a direction line \"Serves: N\", \"Servings: N\", \"Yield: ...\", "
                                "\"Source: ...\" (its attribute lines) out of the directions; Serves and "
                                "Servings set the servings",
    "gourmand_symbol_lines": "Gourmand drops direction lines with no letter or digit",
    "gourmand_notes": "Gourmand keeps the directions from a line that starts with Note, Notes, Hint or "
                      "Variation on as notes: its directions and notes are compared together",
    "gourmand_markup": "Gourmand stores the directions with &, < and > as XML entities",
    "anymeal_number": "AnyMeal stores an amount as whole, numerator and denominator, or a decimal: compared by value",
    "anymeal_unit_width": "AnyMeal pads a unit code to two characters",
    "anymeal_category_set": "AnyMeal keeps a recipe's categories as a set: compared as sets",
    "anymeal_leading_colon": "AnyMeal drops a leading colon of a direction line",
}

GOURMAND_ATTRIBUTE = re.compile(
    r"^\s*(Title|Name|Categories|Category|Serves|Servings|Source|Recipe by|Yield|Preparation Time):\s*(.*)\s*$")
GOURMAND_OPTIONAL = re.compile(r"(.+?)\s*\(?\s*optional\)?\s*$", re.IGNORECASE)
GOURMAND_NOTES = re.compile(r"^\s*(VARIATION|HINT|NOTES?)(:.*)?", re.IGNORECASE)


@dataclass
class Expected:
    """A field as the importer should keep it, and the normalisations that
    made it so."""
    value: object
    rules: set = field(default_factory=set)


@dataclass
class Row:
    amount: object  # Fraction, None for none, or the field's text when it is no number
    unit: str
    item: str
    group: str
    optional: bool = False  # Gourmand's flag


@dataclass
class Recipe:
    """A recipe's fields as compared: as stored, or as the importer should
    keep the record (then each an Expected, rows a list of Expected Row)."""
    title: object
    categories: object
    servings: object
    directions: object
    rows: list


@dataclass
class Counts:
    records: int = 0
    imported: int = 0
    rows: int = 0
    stored_rows: int = 0
    missing_rows: int = 0
    extra_rows: int = 0
    amount_exact: int = 0
    unit_exact: int = 0
    item_exact: int = 0
    group_exact: int = 0
    title_exact: int = 0
    categories_exact: int = 0
    servings_exact: int = 0
    directions_exact: int = 0

    def add(self, other):
        for name in self.__dataclass_fields__:
            setattr(self, name, getattr(self, name) + getattr(other, name))


@dataclass
class Result:
    counts: Counts = field(default_factory=Counts)
    differences: list = field(default_factory=list)
    rules_used: dict = field(default_factory=dict)


def words(text):
    return " ".join(text.split())


def stated_amount(text):
    if not text:
        return None
    value = number_value(text)
    return text if value is None else value


def same_amount(expected, stored):
    """Whether a stated amount (Fraction, None or text) equals a stored value
    (Fraction, float or None)."""
    if isinstance(expected, str):
        return False
    if expected is None or stored is None:
        return expected == stored
    return abs(Fraction(expected) - Fraction(stored)) < Fraction(1, 10 ** 6)


def show_amount(value):
    if isinstance(value, Fraction):
        whole, rest = divmod(value, 1)
        return str(whole) if not rest else (f"{whole} {rest}" if whole else str(rest))
    return repr(value)


# --- Gourmand ----------------------------------------------------------------

def gourmand_expected(record):
    """The record as Gourmand keeps it."""
    title = Expected(record.title)
    if words(record.title) != record.title:
        title = Expected(words(record.title), {"gourmand_blanks"})
    categories = Expected([words(c) for c in record.categories])
    if categories.value != record.categories:
        categories.rules.add("gourmand_blanks")
    servings = Expected(record.servings)
    kept, directions_rules, in_notes = [], {"reflow"}, False
    for line in record.directions:
        attribute = GOURMAND_ATTRIBUTE.match(line)
        if attribute:
            directions_rules.add("gourmand_attribute_lines")
            if attribute.group(1) in ("Serves", "Servings"):
                value = re.match(r"\s*([0-9]+)", attribute.group(2))
                servings = Expected(int(value.group(1)) if value else None, {"gourmand_attribute_lines"})
            continue
        if line.strip() and not re.search(r"\w", line):
            directions_rules.add("gourmand_symbol_lines")
            continue
        if GOURMAND_NOTES.match(line) and not in_notes:
            in_notes = True
            directions_rules.add("gourmand_notes")
        kept.append(line)
    directions = Expected(words(" ".join(kept)), directions_rules)
    if re.search("[&<>]", directions.value):
        directions.rules.add("gourmand_markup")
    rows = []
    for ingredient in record.ingredients:
        rules = set()
        amount = stated_amount(ingredient.amount)
        if amount is not None:
            rules.add("gourmand_float")
        unit = ingredient.unit
        if unit in GOURMAND_UNITS:
            unit = GOURMAND_UNITS[unit]
            rules.add("gourmand_units")
        item = ingredient.item
        optional = GOURMAND_OPTIONAL.match(item)
        if optional:
            item = optional.group(1)
            rules.add("gourmand_optional")
        if words(item) != item:
            item = words(item)
            rules.add("gourmand_blanks")
        group = ingredient.group.title()
        if group != ingredient.group:
            rules.add("gourmand_group_case")
        rows.append(Expected(Row(amount, unit, item, group, bool(optional)), rules))
    return Recipe(title, categories, servings, directions, rows)


def gourmand_stored(recipe):
    rows = []
    for i in recipe["ingredients"]:
        amount = None if i["amount"] is None else Fraction(i["amount"])
        if i["rangeamount"] is not None:
            amount = f"{i['amount']:g}-{i['rangeamount']:g}"
        rows.append(Row(amount, i["unit"], i["item"], i["group"], i["optional"]))
    yields, unit = recipe["yields"], recipe["yield_unit"]
    servings = int(yields) if yields is not None and yields == int(yields) and unit in ("servings", "serving") else (
        yields, unit)
    directions = words(html.unescape(recipe["instructions"] + " " + recipe["modifications"]))
    return Recipe(recipe["title"], recipe["categories"], servings, directions, rows)


def reread(want, have):
    """Whether Gourmand's stored row is the stated row's text, read anew
    (its fraction signs as numbers: a leading 1/4 sign is 0.25)."""
    if want.amount is not None or want.unit or have.amount is None or isinstance(have.amount, str):
        return False
    stated = want.item.replace("\u00bc", " 1/4").replace("\u00bd", " 1/2").replace("\u00be", " 3/4")
    text = show_amount(have.amount) + have.unit + have.item
    return "".join(text.split()) == "".join(stated.split()) and want.group == have.group


# --- AnyMeal -----------------------------------------------------------------

def anymeal_expected(record):
    """The record as AnyMeal keeps it."""
    categories = Expected(sorted(set(record.categories)), {"anymeal_category_set"})
    directions_rules = {"reflow"}
    kept = []
    for line in record.directions:
        if line.lstrip(" ")[:1] == ":" and len(line) - len(line.lstrip(" ")) <= 2:
            line = line.replace(":", "", 1)
            directions_rules.add("anymeal_leading_colon")
        kept.append(line)
    rows = []
    for ingredient in record.ingredients:
        amount = stated_amount(ingredient.amount)
        rules = {"anymeal_number"} if amount is not None else set()
        if len(ingredient.unit) < 2:
            rules.add("anymeal_unit_width")
        rows.append(Expected(Row(amount, ingredient.unit, ingredient.item, ingredient.group), rules))
    return Recipe(Expected(record.title), categories, Expected(record.servings),
                  Expected(words(" ".join(kept)), directions_rules), rows)


def anymeal_stored(recipe):
    rows, sections = [], recipe["sections"]
    for index, i in enumerate(recipe["ingredients"]):
        if i["decimal"]:
            amount = Fraction(i["decimal"])
        else:
            amount = i["integer"] + Fraction(i["numerator"], i["denominator"] or 1)
            if not amount:
                amount = None
        group = ""
        for line, title in sections:  # line: the section's first row, from 1
            if line <= index + 1:
                group = title
        rows.append(Row(amount, i["unit"].strip(), i["item"], group))
    servings = recipe["servings"] if not recipe["servings_unit"] else (recipe["servings"], recipe["servings_unit"])
    return Recipe(recipe["title"], sorted(recipe["categories"]), servings, words(" ".join(recipe["instructions"])),
                  rows)


IMPORTERS = {"Gourmand": (gourmand_expected, gourmand_stored), "AnyMeal": (anymeal_expected, anymeal_stored)}


# --- the comparison ----------------------------------------------------------

def key(text):
    return " ".join(re.findall(r"\w+", text.lower()))


def similar_pairs(stated, stored):
    """The pairs (i, j) of most similarity in all, in order, of keys at least
    half alike."""
    def alike(a, b):
        ratio = difflib.SequenceMatcher(None, a, b, autojunk=False).ratio()
        return ratio if ratio >= 0.5 else None

    n, m = len(stated), len(stored)
    best = [[0.0] * (m + 1) for _ in range(n + 1)]
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            ratio = alike(stated[i - 1], stored[j - 1])
            best[i][j] = max(best[i - 1][j], best[i][j - 1], best[i - 1][j - 1] + ratio if ratio else 0.0)
    result, i, j = [], n, m
    while i and j:
        ratio = alike(stated[i - 1], stored[j - 1])
        if ratio and best[i][j] == best[i - 1][j - 1] + ratio:
            result.append((i - 1, j - 1))
            i, j = i - 1, j - 1
        elif best[i][j] == best[i - 1][j]:
            i -= 1
        else:
            j -= 1
    return result[::-1]


def pairs(stated, stored, key_of_stated, key_of_stored, pair_similar):
    """Pairs of indices (stated, stored) in order, None for an unpaired side.
    Those of equal keys are paired, and with pair_similar also those of
    similar keys between them."""
    stated_keys, stored_keys = [key_of_stated(s) for s in stated], [key_of_stored(s) for s in stored]
    matcher = difflib.SequenceMatcher(None, stated_keys, stored_keys, autojunk=False)
    result = []
    for tag, a0, a1, b0, b1 in matcher.get_opcodes():
        if tag == "equal":
            result += [(a0 + k, b0 + k) for k in range(a1 - a0)]
            continue
        paired = similar_pairs(stated_keys[a0:a1], stored_keys[b0:b1]) if pair_similar else []
        a, b = a0, b0
        for i, j in paired + [(a1 - a0, b1 - b0)]:
            result += [(k, None) for k in range(a, a0 + i)] + [(None, k) for k in range(b, b0 + j)]
            if a0 + i < a1:
                result.append((a0 + i, b0 + j))
            a, b = a0 + i + 1, b0 + j + 1
    return result


def compare(importer, records, stored, label):
    """Compares one importer's stored recipes with the records of one file."""
    expected_of, stored_of = IMPORTERS[importer]
    result = Result()
    c = result.counts
    c.records = len(records)

    def differ(record, what, expected, got):
        result.differences.append(f"{importer}, {label}, record at line {record.line} ({record.title!r}): "
                                  f"{what}: states {expected}, stored {got}")

    def use(rules):
        for rule in rules:
            result.rules_used[rule] = result.rules_used.get(rule, 0) + 1

    recipes = [stored_of(r) for r in stored]

    # Titles repeat in a collection: a record is the recipe of its title and
    # categories.
    def record_key(record):
        return key(record.title), tuple(sorted({key(c) for c in record.categories}))

    def recipe_key(recipe):
        return key(recipe.title), tuple(sorted({key(c) for c in recipe.categories}))

    for ri, si in pairs(records, recipes, record_key, recipe_key, False):
        if si is None:
            c.rows += len(records[ri].ingredients)
            c.missing_rows += len(records[ri].ingredients)
            differ(records[ri], "record", "a record", "nothing")
            continue
        if ri is None:
            c.extra_rows += len(recipes[si].rows)
            c.stored_rows += len(recipes[si].rows)
            result.differences.append(f"{importer}, {label}: a recipe no record states: {recipes[si].title!r}")
            continue
        record, got = records[ri], recipes[si]
        expected = expected_of(record)
        c.imported += 1
        for name in ("title", "categories", "servings", "directions"):
            want, have = getattr(expected, name), getattr(got, name)
            use(want.rules)
            if want.value == have:
                setattr(c, name + "_exact", getattr(c, name + "_exact") + 1)
            else:
                differ(record, name, repr(want.value), repr(have))
        rows = expected.rows
        c.rows += len(rows)
        c.stored_rows += len(got.rows)
        for ei, gi in pairs(rows, got.rows, lambda e: key(e.value.item), lambda g: key(g.item), True):
            if gi is None:
                c.missing_rows += 1
                line = record.ingredients[ei].line
                differ(record, f"ingredient row at line {line}", repr(rows[ei].value), "no row")
                continue
            if ei is None:
                c.extra_rows += 1
                differ(record, "ingredient rows", "no row", repr(got.rows[gi]))
                continue
            want, have, line = rows[ei].value, got.rows[gi], record.ingredients[ei].line
            if importer == "Gourmand" and reread(want, have):
                have = want
                use({"gourmand_reread"})
            checks = (("amount", same_amount(want.amount, have.amount) if not isinstance(have.amount, str) else False,
                       show_amount(want.amount), show_amount(have.amount)),
                      ("unit", want.unit == have.unit, repr(want.unit), repr(have.unit)),
                      ("item", (want.item, want.optional) == (have.item, have.optional),
                       repr(want.item) + " (optional)" * want.optional, repr(have.item) + " (optional)" * have.optional),
                      ("group", want.group == have.group, repr(want.group), repr(have.group)))
            for name, same, shown_want, shown_have in checks:
                if same:
                    setattr(c, name + "_exact", getattr(c, name + "_exact") + 1)
                else:
                    differ(record, f"row at line {line}, {name}", shown_want, shown_have)
            use(rows[ei].rules)
    return result
