"""The two importers, run headless on a private X server, each into a new
database of its own; each returns what it stored, as plain data.

Every wait is on a signal that the program is ready (the display number
Xvfb writes, a window that xdotool finds, a process that ends), each with a
deadline after which the run fails.
"""

import json
import os
import pathlib
import select
import signal
import sqlite3
import subprocess
import tempfile
import time

HERE = pathlib.Path(__file__).parent
DEADLINE = 60  # seconds for any one step
POLL = 0.05  # seconds between two looks for a window
# Gourmand is installed for Debian's own interpreter.
DEBIAN_PYTHON = "/usr/bin/python3"


class Failure(Exception):
    pass


class Display:
    """A private Xvfb on a display number it picks itself."""

    def __enter__(self):
        read, write = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
            pass_fds=[write], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        os.close(write)
        number = b""
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read], [], [], DEADLINE)
                chunk = os.read(read, 16) if ready else b""
                if not chunk:
                    self.__exit__()
                    raise Failure("Xvfb gave no display number: " + tail(self.log))
                number += chunk
        finally:
            os.close(read)
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *exception):
        self.server.terminate()
        self.server.wait(DEADLINE)
        self.log.close()


def tail(log):
    """The end of what a program wrote to the file log."""
    log.seek(0)
    return log.read().decode(errors="replace")[-3000:]


def private_environment(home, display):
    """A minimal environment: a home, data, config and temporary directory of
    its own, the C locale (English dialogs), and no desktop theme, so that Qt
    uses its own file dialog."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home), "DISPLAY": display,
           "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "XDG_DATA_HOME": str(home / "data"),
           "XDG_CONFIG_HOME": str(home / "config"), "XDG_CACHE_HOME": str(home / "cache"),
           "XDG_RUNTIME_DIR": str(home / "runtime"), "TMPDIR": str(home / "tmp"), "QT_QPA_PLATFORM": "xcb",
           "QT_QPA_PLATFORMTHEME": "", "NO_AT_BRIDGE": "1"}
    for name in ("data", "config", "cache", "runtime", "tmp"):
        (home / name).mkdir(parents=True, exist_ok=True)
    (home / "runtime").chmod(0o700)
    return env


def gourmand(display, home, path, encoding):
    """What Gourmand stores from the file read in encoding (Python's name)."""
    env = private_environment(home, display.name)
    output = home / "gourmand.json"
    run = subprocess.run([DEBIAN_PYTHON, str(HERE / "gourmand_import.py"), str(home / "gourmand"), str(path),
                          encoding, str(output)], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                         timeout=DEADLINE * 3)
    if run.returncode != 0:
        raise Failure("Gourmand's import failed:\n" + run.stderr.decode(errors="replace")[-3000:])
    return json.loads(output.read_text(encoding="utf-8"))


class AnyMeal:
    """AnyMeal driven through its import dialog with xdotool."""

    def __init__(self, display, home):
        self.env = private_environment(home, display.name)
        self.home = home

    def xdotool(self, *args):
        run = subprocess.run(["xdotool", *args], env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=DEADLINE)
        if run.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {run.stderr.decode(errors='replace')}")
        return run.stdout.decode().split()

    def shown(self, title):
        """The windows titled so that are shown; none when xdotool fails."""
        run = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env=self.env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=DEADLINE)
        return run.stdout.decode().split()

    def window(self, title, failure=None):
        """Waits for the window titled so to be shown and gives it the focus;
        fails at once when one titled failure shows instead."""
        # Polled: "xdotool search --sync" gives up when a window goes away
        # while it walks the tree (BadWindow), as AnyMeal's file dialog does.
        deadline = time.monotonic() + DEADLINE
        while not (found := self.shown(title)):
            if failure and self.shown(failure):
                raise Failure(f"AnyMeal showed {failure!r} instead of {title!r}")
            if time.monotonic() > deadline:
                raise Failure(f"AnyMeal showed no window {title!r} within {DEADLINE} s")
            time.sleep(POLL)
        # No window manager: the focus is set directly.
        self.xdotool("windowfocus", "--sync", found[0])

    def import_file(self, path, encoding):
        """Imports the file read in encoding (a name of AnyMeal's encoding
        box); returns the recipes stored and the rejections it wrote."""
        log = tempfile.TemporaryFile(dir=self.home)
        program = subprocess.Popen(["anymeal"], env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        try:
            self.window("AnyMeal")
            self.xdotool("key", "ctrl+i")
            self.window("Import MealMaster Recipes")
            # The encoding box has the focus and may be edited; the error
            # file is the dialog's default, errors.mmf in TMPDIR.
            self.xdotool("key", "ctrl+a")
            self.xdotool("type", encoding)
            self.xdotool("key", "alt+o")  # Proceed
            self.window("Import MealMaster Files")
            self.xdotool("type", str(path))
            self.xdotool("key", "Return")
            # Shown once every record is stored and committed.
            self.window("Recipes Imported", failure="Error While Importing")
        except Failure as failure:
            raise Failure(f"{failure}; AnyMeal wrote:\n{tail(log)}")
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(DEADLINE)
            log.close()
        return self.stored_recipes(), self.rejections()

    def stored_recipes(self):
        connection = sqlite3.connect(self.home / "data" / "anymeal" / "anymeal.sqlite")
        recipes = []
        for recipe_id, title, servings, unit in connection.execute(
                "SELECT id, title, servings, servingsunit FROM recipes ORDER BY id"):
            categories = [name for (name,) in connection.execute(
                "SELECT name FROM category JOIN categories ON categoryid = id WHERE recipeid = ? "
                "ORDER BY categoryid", (recipe_id,))]
            ingredients = [dict(integer=i, numerator=n, denominator=d, decimal=f, unit=u, item=text)
                           for i, n, d, f, u, text in connection.execute(
                               "SELECT amountint, amountnum, amountdenom, amountfloat, unit, name FROM ingredient "
                               "JOIN ingredients ON ingredientid = ingredients.id WHERE recipeid = ? ORDER BY line",
                               (recipe_id,))]
            sections = connection.execute(
                "SELECT line, title FROM ingredientsection WHERE recipeid = ? ORDER BY line", (recipe_id,)).fetchall()
            instructions = [txt for (txt,) in connection.execute(
                "SELECT txt FROM instruction WHERE recipeid = ? ORDER BY line", (recipe_id,))]
            recipes.append(dict(title=title, servings=servings, servings_unit=unit, categories=categories,
                                ingredients=ingredients, sections=sections, instructions=instructions))
        connection.close()
        return recipes

    def rejections(self):
        errors = self.home / "tmp" / "errors.mmf"
        text = errors.read_bytes().decode("utf-8", errors="replace") if errors.exists() else ""
        return [line[len("Rejected recipe: "):] for line in text.splitlines() if line.startswith("Rejected recipe: ")]
