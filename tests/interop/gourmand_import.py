"""Imports a Meal-Master file with Gourmand's own importer into a new
database in a directory of its own, and writes what the database then holds
as JSON: gourmand_import.py DIRECTORY FILE ENCODING OUTPUT.

Run it with the interpreter Gourmand is installed for, on an X display:
Gourmand's modules load GTK when imported.
"""

import json
import pathlib
import sqlite3
import sys


def import_file(directory, path, encoding):
    # Gourmand reads its command line when its modules are imported.
    sys.argv = ["gourmand", "--gourmand-directory", str(directory)]
    from gourmand import check_encodings
    import gourmand.backends.db as db
    from gourmand.plugins.import_export.mealmaster_plugin import mealmaster_importer
    from gourmand.recipeManager import get_recipe_manager

    # On Python 3.11 the plug-in's start pattern no longer compiles ("global
    # flags not at the start of the expression"): its (?i) stands after the
    # ^. With the flag first the pattern means what it meant up to 3.10.
    pattern = mealmaster_importer.mm_start_pattern
    if not pattern.startswith("(?i)"):
        mealmaster_importer.mm_start_pattern = "(?i)" + pattern.replace("(?i)", "", 1)
    # A new database is taken for one older than 0.16, and the upgrade shows
    # a modal "Database Backup" notice that waits for a click; the upgrade
    # itself goes on without it.
    db.show_message = lambda *args, **kwargs: None

    get_recipe_manager(file=directory / "recipes.db")
    importer = mealmaster_importer.mmf_importer(filename=str(path))
    # What pre_run does, with the encoding a user picks when Gourmand asks.
    importer.lines = check_encodings.get_file(str(path), encodings=[encoding])
    importer.total_lines = len(importer.lines)
    importer.do_run()


def stored_recipes(database):
    connection = sqlite3.connect(database)
    connection.row_factory = sqlite3.Row
    recipes = []
    for r in connection.execute("SELECT * FROM recipe WHERE NOT deleted ORDER BY id"):
        categories = [c["category"] for c in connection.execute(
            "SELECT category FROM categories WHERE recipe_id = ? ORDER BY id", (r["id"],))]
        ingredients = [dict(amount=i["amount"], rangeamount=i["rangeamount"], unit=i["unit"] or "",
                            item=i["item"] or "", optional=bool(i["optional"]), group=i["inggroup"] or "")
                       for i in connection.execute(
                           "SELECT * FROM ingredients WHERE recipe_id = ? AND NOT deleted ORDER BY position",
                           (r["id"],))]
        recipes.append(dict(title=r["title"] or "", categories=categories, yields=r["yields"],
                            yield_unit=r["yield_unit"] or "", instructions=r["instructions"] or "",
                            modifications=r["modifications"] or "", ingredients=ingredients))
    return recipes


def main():
    directory, path, encoding, output = sys.argv[1:5]
    directory = pathlib.Path(directory).absolute()
    directory.mkdir(parents=True, exist_ok=True)
    import_file(directory, pathlib.Path(path).absolute(), encoding)
    with open(output, "w", encoding="utf-8") as out:
        json.dump(stored_recipes(directory / "recipes.db"), out, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
