#!/usr/bin/env bash
# A newcomer finds how to leave larder where they look first: the README's
# first section, larder(1) under Esc and in a "LEAVING LARDER" section that
# says what a stopped conversion leaves on disk.
# Usage: shell_larder_docs.sh PATH-TO-README PATH-TO-LARDER.1
set -euo pipefail

readme=$1 manual=$2
fail() {
  echo "FAIL: $*"
  exit 1
}

# The README up to its first "## " heading.
awk '/^## /{exit} {print}' "$readme" | grep -q "Ctrl-C" ||
  fail "the README's first section does not name Ctrl-C"

# The Esc entry of the picker keys: from ".B Esc" to the next ".TP".
awk '/^\.SH FILE PICKER KEYS/{keys=1} keys && /^\.B Esc$/{entry=1; next}
     entry && /^\.TP/{exit} entry{print}' "$manual" | grep -q "Ctrl-C" ||
  fail "larder(1) does not name Ctrl-C under Esc"

leaving=$(awk '/^\.SH LEAVING LARDER/{on=1; next} on && /^\.SH /{exit} on{print}' "$manual")
[ -n "$leaving" ] || fail "larder(1) has no LEAVING LARDER section"
for said in "Ctrl-C" "terminal" "conversion" "whole record"; do
  grep -qF -- "$said" <<<"$leaving" || fail "LEAVING LARDER does not say \"$said\""
done

echo "PASS: the documents say how to leave larder"
