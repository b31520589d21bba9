"""What the records of a Meal-Master file state, read by the format's rules.

A record starts at a line that begins with MMMMM or ----- and names
Meal-Master, and ends at a line that is exactly MMMMM or ----- (trailing
blanks aside). After the start line come Title, Categories and Servings (or
Yield), then the ingredient list, then the directions:

- an ingredient line holds the amount right-aligned in columns 1-7, a blank,
  the unit code in columns 9-10, a blank, and the text from column 12;
- a continuation line is 11 blanks and "-", its text is appended to the
  previous ingredient after one blank;
- a heading line is MMMMM-----NAME----- or -----NAME-----, and starts the
  group NAME;
- the first line that is none of these starts the directions, which are
  every line from there to the end line.

The reader is lenient where the converter may write a line the format does
not allow: an amount field that holds more than a number (say "10-12"), a
unit code off the list, an ingredient line after the directions. It reads
such a line as the converter meant it and lists the rule it breaks in the
record's violations, so that a strict writer can be held to none.
"""

import re
from dataclasses import dataclass, field
from fractions import Fraction

UNIT_CODES = frozenset(
    "x sm md lg cn pk pn dr ds ct bn sl ea t ts T tb fl c pt qt ga oz lb ml cb cl dl l mg cg dg g kg".split())

START = re.compile(r"^(MMMMM|-----).*Meal-Master")
END = re.compile(r"^(MMMMM|-----) *$")
HEADING = re.compile(r"^(?:MMMMM|-----)-*([^-].*?)-* *$")
CONTINUATION = re.compile(r"^ {11}-(.*)$")
# The amount field as the converter fills it: digits and what joins them,
# right-aligned, or blank. Letters never belong to it.
LOOSE_AMOUNT = re.compile(r"^ *[0-9.][^A-Za-z]*$")
NUMBER = re.compile(r"^(?:(\d+)|(\d+)/(\d+)|(\d+) (\d+)/(\d+)|(\d*\.\d+|\d+\.\d*))$")
SERVINGS = re.compile(r"^ *(?:Servings|Yield): *(\d+)(.*)$")


def number_value(text):
    """The value of an amount the format allows, or None."""
    m = NUMBER.match(text)
    if not m:
        return None
    whole, num, den, mixed_whole, mixed_num, mixed_den, decimal = m.groups()
    if whole:
        return Fraction(int(whole))
    if num:
        return Fraction(int(num), int(den)) if int(den) else None
    if mixed_whole:
        return int(mixed_whole) + Fraction(int(mixed_num), int(mixed_den)) if int(mixed_den) else None
    return Fraction(decimal)


@dataclass
class Ingredient:
    amount: str  # the amount field without its blanks
    unit: str  # the unit code, "" when blank
    item: str  # the text with its continuations
    group: str  # the heading's name, "" before the first heading
    line: int  # line number in the file, from 1


@dataclass
class Record:
    line: int  # the start line's number
    title: str = ""
    categories: list = field(default_factory=list)
    servings: int = None
    servings_rest: str = ""  # what follows the number on the servings line
    ingredients: list = field(default_factory=list)
    directions: list = field(default_factory=list)  # lines, right-stripped
    violations: list = field(default_factory=list)  # (line number, rule broken)

    def violate(self, line, rule):
        self.violations.append((line, rule))


def ingredient_fields(line):
    """(amount, unit, text) of an ingredient line, or None."""
    if len(line) < 11 or line[7] != " " or line[10] != " ":
        return None
    amount, unit = line[:7], line[8:10]
    if amount.strip() and (amount[6] == " " or not LOOSE_AMOUNT.match(amount)):
        return None
    if unit != "  " and not re.match(r"^[A-Za-z][A-Za-z ]$", unit):
        return None
    return amount.strip(), unit.strip(), line[11:].strip()


def check_bytes(record, number, text):
    """Lists the control bytes and trailing blanks of a line."""
    if re.search(r"[\x00-\x1f\x7f]", text):
        record.violate(number, "control byte")
    if text != text.rstrip():
        record.violate(number, "trailing blanks")


def read_header(record, lines, at):
    """Reads the attribute lines from lines[at]; returns the index after them."""
    while at < len(lines) and not lines[at][1].strip():
        check_bytes(record, *lines[at])
        at += 1
    # "Categories: " keeps its blank even when no name follows.
    expected = [("Title", r"^ *Title: ?(.*)$"), ("Categories", r"^ *Categories: (.*)$")]
    for name, pattern in expected:
        number, text = lines[at] if at < len(lines) else (record.line, "")
        m = re.match(pattern, text)
        if not m:
            record.violate(number, f"no {name} line")
            continue
        value = m.group(1).strip()
        if name == "Title":
            record.title = value
            check_bytes(record, number, text)
        else:
            record.categories = [c.strip() for c in value.split(",") if c.strip()]
            check_bytes(record, number, text if value else text.rstrip())
        at += 1
    number, text = lines[at] if at < len(lines) else (record.line, "")
    m = SERVINGS.match(text)
    if m:
        check_bytes(record, number, text)
        record.servings, record.servings_rest = int(m.group(1)), m.group(2).strip()
        if record.servings_rest:
            record.violate(number, "servings line holds more than a whole number")
        at += 1
    else:
        record.violate(number, "no Servings or Yield line")
    return at


def read_body(record, lines, at):
    group, in_directions = "", False
    for number, text in lines[at:]:
        check_bytes(record, number, text)
        text = text.rstrip()
        fields = ingredient_fields(text)
        heading = HEADING.match(text)
        continuation = CONTINUATION.match(text)
        if in_directions:
            if fields and (fields[0] or fields[1]):
                record.violate(number, "ingredient line in the directions")
            record.directions.append(text)
            continue
        if not text:
            continue
        if heading:
            group = heading.group(1).strip()
        elif continuation:
            if record.ingredients:
                previous = record.ingredients[-1]
                previous.item = (previous.item + " " + continuation.group(1).strip()).strip()
            else:
                record.violate(number, "continuation without an ingredient")
        elif fields:
            amount, unit, item = fields
            if amount and number_value(amount) is None:
                record.violate(number, f"amount {amount!r} is not a number")
            if unit and unit not in UNIT_CODES:
                record.violate(number, f"unit {unit!r} is not a code")
            record.ingredients.append(Ingredient(amount, unit, item, group, number))
        else:
            in_directions = True
            record.directions.append(text)
    while record.directions and not record.directions[-1]:
        record.directions.pop()


def read_records(data, encoding):
    """The records of a Meal-Master file's bytes in the given encoding."""
    text = data.decode(encoding)
    if text.endswith("\x1a"):
        text = text[:-1]
    lines = list(enumerate(re.split(r"\r?\n", text), start=1))
    records, at = [], 0
    while at < len(lines):
        number, line = lines[at]
        if not START.match(line):
            at += 1
            continue
        end = at + 1
        while end < len(lines) and not END.match(lines[end][1]) and not START.match(lines[end][1]):
            end += 1
        record = Record(number)
        if end == len(lines) or START.match(lines[end][1]):
            record.violate(number, "no end line")
        body = read_header(record, lines[at + 1:end], 0)
        read_body(record, lines[at + 1:end], body)
        records.append(record)
        at = end
    return records
