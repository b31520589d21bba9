#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and uses what was installed the
# way the README and the manual pages tell a user to: convert an installed
# sample next to a copy of the installed measure table, fix a recipe that went
# to QB2COL.TXT and convert it again. Then checks the manual pages and, where
# the Debian tools are present, the package CPack makes.
# Usage: install_test.sh BUILD-DIR VERSION
set -euo pipefail

build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
usr=$root/usr
for program in larder greeter larder-batch; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program not installed"
  [ -f "$usr/share/man/man1/$program.1.gz" ] || [ -f "$usr/share/man/man1/$program.1" ] ||
    fail "manual page $program.1 not installed"
done
[ -f "$usr/share/larder/MEASURE.TXT" ] || fail "share/larder/MEASURE.TXT not installed"
samples=$(find "$usr/share/larder" -name '*.TXT' ! -name MEASURE.TXT | wc -l)
((samples > 0)) || fail "no sample export installed"

# The package's documents: the changelog of this version, and a copyright
# file that says plainly that there is no licence yet.
zcat -f "$usr/share/doc/larder/changelog"* | head -1 | grep -q "^larder ($version) " ||
  fail "no changelog entry for $version"
grep -q "no licence yet" "$usr/share/doc/larder/copyright" ||
  fail "the copyright file does not say that there is no licence yet"

# The programs carry the hardening that the configuration found the
# compiler and linker to have (a sanitizer build has none): a
# position-independent executable, full RELRO, the stack protector, and
# fortified calls in at least one of them.
cache=$build/CMakeCache.txt
has() { grep -q "^$1:INTERNAL=1\$" "$cache"; }
if command -v readelf >/dev/null; then
  fortified=0
  for program in larder greeter larder-batch; do
    binary=$usr/bin/$program
    if has CMAKE_CXX_LINK_PIE_SUPPORTED; then
      readelf -h "$binary" | grep -q "Type: *DYN" || fail "$program is not position-independent"
    fi
    if has LARDER_HAS_FULL_RELRO; then
      readelf -lW "$binary" | grep -q GNU_RELRO && readelf -d "$binary" | grep -q BIND_NOW ||
        fail "$program lacks full RELRO"
    fi
    symbols=$(readelf --dyn-syms -W "$binary")
    if has LARDER_HAS_STACK_PROTECTOR; then
      grep -q __stack_chk_fail <<<"$symbols" || fail "$program has no stack protector"
    fi
    grep -qE " __[a-z_]+_chk(@|\$)" <<<"$symbols" && fortified=1
  done
  if has LARDER_HAS_FORTIFY; then ((fortified)) || fail "no program has fortified calls"; fi
fi

batch=$usr/bin/larder-batch
[ "$("$batch" --version | head -n 1)" = "larder-batch $version" ] || fail "--version: $("$batch" --version)"
help=$("$batch" --help)
grep -q "^usage: larder-batch \\[OPTION\\]\.\.\. INPUT EXPORT" <<<"$help" || fail "--help has no usage line"

# Every installed sample converts with a copy of the installed table in the
# current directory, where the side files go too, even for an input that
# stands in another directory.
for sample in "$usr/share/larder"/*.TXT; do
  name=$(basename "$sample")
  [ "$name" = MEASURE.TXT ] && continue
  dir=$work/try/${name%.TXT}
  mkdir -p "$dir/in"
  cp "$usr/share/larder/MEASURE.TXT" "$dir"/
  cp "$sample" "$dir/in"/
  (cd "$dir" && "$batch" "in/$name" OUT.MMF >out.log) || fail "$name: exit $? $(cat "$dir/out.log")"
  grep -qx "Finished" "$dir/out.log" || fail "$name: no Finished line"
  grep -q "^Recipe processed " "$dir/out.log" || fail "$name: no recipe exported"
  grep -q "^------ Recipe in Meal-Master" "$dir/OUT.MMF" || fail "$name: no Meal-Master record"
  [ -f "$dir/QB2COL.TXT" ] && [ "$(ls "$dir/in")" = "$name" ] ||
    fail "$name: the side files are not in the current directory"
done

# A double-column recipe, fixed by putting the ingredients one per line (the
# header line gives the column where the second column starts), converts.
two_column=$(grep -l "^Created double column recipe file QB2COL.TXT" "$work"/try/*/out.log | head -1)
[ -n "$two_column" ] || fail "no installed sample has a double-column recipe"
dir=$(dirname "$two_column")
cd "$dir"
"$batch" QB2COL.TXT X.MMF >refused.log && fail "a side file was accepted as input"
grep -q "Rename it and start again" refused.log || fail "no reason given for the refusal"
tr -d '\r' <QB2COL.TXT | awk '
  NR == 1 { split_at = $NF; print; next }
  /^[0-9]/ && length($0) >= split_at {
    first = substr($0, 1, split_at - 1); sub(/ +$/, "", first)
    print first; print substr($0, split_at); next }
  { print }' >FIXED.TXT
"$batch" FIXED.TXT FIXED.MMF >fixed.log || fail "the fixed recipe: $(cat fixed.log)"
grep -q "^Recipe processed 1" fixed.log || fail "the fixed recipe was not exported: $(cat fixed.log)"
grep -q "Created double column" fixed.log && fail "the fixed recipe is still double-column"
cd "$work"

# The manual pages render without warnings.
if command -v groff >/dev/null; then
  for page in "$usr"/share/man/man1/*.1*; do
    warnings=$(zcat -f "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
fi

# The Debian package holds the same files and depends on the libraries the
# programs link.
if command -v dpkg-deb >/dev/null && [ -f "$build/CPackConfig.cmake" ]; then
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
  deb=$(find "$work/package" -maxdepth 1 -name 'larder_*.deb' | head -1)
  [ -n "$deb" ] || fail "no .deb made"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libncursesw6 libtinfo6 libasound2; do
    grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
  done
  contents=$(dpkg-deb -c "$deb")
  for file in usr/bin/larder usr/bin/greeter usr/bin/larder-batch usr/share/larder/MEASURE.TXT \
    usr/share/man/man1/larder.1.gz usr/share/doc/larder/changelog.gz usr/share/doc/larder/copyright; do
    grep -q "\./$file\$" <<<"$contents" || fail "the package lacks $file"
  done
  # Lintian, where it is installed, finds no error in the package.
  if command -v lintian >/dev/null; then
    errors=$(lintian "$deb" 2>/dev/null | grep "^E: " || true)
    [ -z "$errors" ] || fail "lintian: $errors"
  fi
fi
echo "ok"
