"""Converts the shipped examples, a hand-written export and two generated
ones with larder-batch, imports each Meal-Master file with Gourmand and with
AnyMeal, and compares what each stored with what each record states.

  interop_test.py --batch LARDER-BATCH --write-export WRITE-EXPORT
                  --examples DIR [--option OPTION]... [--check] [--keep DIR]

Prints, for each importer and input, the counts (records imported, rows,
exact fields), then every difference and how often each of the importers'
own normalisations applied. With --check, exits 1 unless every input meets
these bounds in both importers: every record imported, no ingredient row
missed and at most one added per hundred, amount, unit and item each exact
on at least 98 % of rows, directions exact in at least 95 % of records; and
no difference is left but the importers' own.
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import compare
import hand_written
import importers
import mealmaster

# (name, how it is made, larder-batch options of its own, the file's
# encoding: Python's name for the reader and Gourmand, AnyMeal's name)
INPUTS = [
    ("examples", "examples", [], "cp437", "cp850", "CP850"),
    ("hand-written lines", "hand-written", [], "cp437", "cp850", "CP850"),
    ("generated, seed 1", (1, 100000), [], "cp437", "cp850", "CP850"),
    ("generated, seed 2, UTF-8", (2, 100000), ["--charset=utf-8"], "utf-8", "utf-8", "UTF-8"),
]


def convert(args, how, options, directory):
    """Writes the input's Meal-Master file into directory; returns its path."""
    directory.mkdir()
    examples = pathlib.Path(args.examples)
    if how == "examples":
        exports = sorted(p.name for p in examples.glob("*.TXT") if p.name != "MEASURE.TXT")
        for name in exports + ["MEASURE.TXT"]:
            shutil.copy(examples / name, directory / name)
    elif how == "hand-written":
        exports = ["KINDS.TXT"]
        hand_written.write(directory / "KINDS.TXT")
        shutil.copy(examples / "MEASURE.TXT", directory / "MEASURE.TXT")
    else:
        seed, size = how
        subprocess.run([args.write_export, "INPUT.TXT", "MEASURE.TXT", str(seed), str(size)], cwd=directory,
                       check=True)
        exports = ["INPUT.TXT"]
    outputs = []
    for name in exports:
        output = name.replace(".TXT", ".MMF")
        run = subprocess.run([args.batch, *args.option, *options, name, output], cwd=directory,
                             stdin=subprocess.DEVNULL, capture_output=True)
        if run.returncode != 0:
            raise importers.Failure(f"larder-batch {name} exited with {run.returncode}: {run.stderr.decode()}")
        outputs.append((directory / output).read_bytes())
    path = directory / "ALL.MMF"
    path.write_bytes(b"".join(outputs))
    return path


def percent(part, whole):
    return f"{100 * part / whole:.1f} %" if whole else "-"


def table(label, results):
    print(f"\n{label}")
    print(f"| field | {' | '.join(results)} |")
    print(f"|---|{'---|' * len(results)}")
    lines = [
        ("records", lambda c: f"{c.imported} of {c.records}"),
        ("ingredient rows", lambda c: f"{c.rows - c.missing_rows} of {c.rows}; {c.missing_rows} missing, "
                                      f"{c.extra_rows} added"),
        ("amount / unit / item exact", lambda c: " / ".join(percent(n, c.rows) for n in (
            c.amount_exact, c.unit_exact, c.item_exact))),
        ("group exact", lambda c: percent(c.group_exact, c.rows)),
        ("title / categories / servings exact", lambda c: " / ".join(
            f"{n} of {c.records}" for n in (c.title_exact, c.categories_exact, c.servings_exact))),
        ("directions exact", lambda c: f"{c.directions_exact} of {c.records}"),
    ]
    for name, show in lines:
        print(f"| {name} | {' | '.join(show(r.counts) for r in results.values())} |")


def shortfalls(importer, label, c):
    """The bounds the counts miss."""
    bounds = [
        (c.imported == c.records, f"{c.records - c.imported} records not imported"),
        (c.missing_rows == 0, f"{c.missing_rows} ingredient rows missed"),
        (100 * c.extra_rows <= c.rows, f"{c.extra_rows} ingredient rows added to {c.rows}"),
        (100 * c.amount_exact >= 98 * c.rows, f"amount exact on {percent(c.amount_exact, c.rows)} of rows"),
        (100 * c.unit_exact >= 98 * c.rows, f"unit exact on {percent(c.unit_exact, c.rows)} of rows"),
        (100 * c.item_exact >= 98 * c.rows, f"item exact on {percent(c.item_exact, c.rows)} of rows"),
        (100 * c.directions_exact >= 95 * c.records,
         f"directions exact in {c.directions_exact} of {c.records} records"),
    ]
    return [f"{importer}, {label}: {text}" for ok, text in bounds if not ok]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--batch", required=True)
    parser.add_argument("--write-export", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--option", action="append", default=[])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--keep")
    args = parser.parse_args()
    # The programs run in the inputs' directories.
    for name in ("batch", "write_export", "examples"):
        setattr(args, name, str(pathlib.Path(getattr(args, name)).absolute()))
    started = time.monotonic()
    work = pathlib.Path(args.keep or tempfile.mkdtemp(prefix="larder-interop-"))
    work.mkdir(parents=True, exist_ok=True)
    totals = {name: compare.Result() for name in compare.IMPORTERS}
    failures, differences, rules_used = [], [], {}
    try:
        with importers.Display() as display:
            for n, (label, how, options, encoding, gourmand_encoding, anymeal_encoding) in enumerate(INPUTS):
                base = work / f"input{n}"
                path = convert(args, how, options, base)
                records = mealmaster.read_records(path.read_bytes(), encoding)
                anymeal, rejected = importers.AnyMeal(display, base / "anymeal").import_file(path, anymeal_encoding)
                stored = {"Gourmand": importers.gourmand(display, base / "gourmand", path, gourmand_encoding),
                          "AnyMeal": anymeal}
                results = {}
                for importer, recipes in stored.items():
                    result = compare.compare(importer, records, recipes, label)
                    results[importer] = result
                    totals[importer].counts.add(result.counts)
                    differences += result.differences
                    for rule, count in result.rules_used.items():
                        rules_used[rule] = rules_used.get(rule, 0) + count
                    failures += shortfalls(importer, label, result.counts)
                breaking = sum(1 for record in records if record.violations)
                table(f"{label}: {len(records)} records ({breaking} breaking the format), options "
                      f"{' '.join(args.option + options) or 'none'}", results)
                for reason in rejected:
                    print(f"  AnyMeal rejected a record: {reason}")
                for record in records:
                    for line, rule in record.violations:
                        print(f"  line {line} breaks the format: {rule}")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    table("all inputs", totals)
    print("\nThe importers' own normalisations, and how often each applied:")
    for rule, text in compare.NORMALISATIONS.items():
        print(f"  {rule} ({rules_used.get(rule, 0)}): {text}")
    print(f"\n{len(differences)} differences:")
    for difference in differences:
        print("  " + difference)
    print(f"\n{time.monotonic() - started:.1f} s")
    if differences:
        failures.append(f"{len(differences)} differences that are not the importers' own")
    if args.check and failures:
        print("\nBounds not met:\n  " + "\n  ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
