#!/usr/bin/env bash
# Builds the Debian packages as ./dev package does and holds them to Debian's
# standard:
# - lintian, pedantic and with info tags, finds no error or warning and no
#   hardening tag, on the source, binary and debug symbol packages;
# - each program is hardened: BIND_NOW, RELRO, PIE, the stack protector,
#   fortified calls (every object built for them), and no .comment section;
# - the binary package holds what the install rules lay out, and beside it the
#   changelog and a copyright file whose licence is LICENSE's;
# - a second build, at another path, later, in another time zone and locale,
#   gives byte-identical binary packages.
#   debian_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
first=$out/first
"$source_dir/tools/debian-package" "$first"
changes=("$first"/rizaverur_*.changes)
deb=$(ls "$first"/rizaverur_*.deb)

status=0
fail() { echo "FAIL: $*"; status=1; }

# lintian only unpacks and reads the packages, so running it as root is safe.
lintian --pedantic -I --allow-root --fail-on error,warning "${changes[@]}" | tee "$out/lintian.log" ||
  fail "lintian found errors or warnings"
! grep -E 'hardening-|binary-has-unneeded-section' "$out/lintian.log" >/dev/null ||
  fail "lintian found the programs unhardened"

# Fortified calls: every object compiled with optimisation and
# _FORTIFY_SOURCE=2 or more, and each program holding checked calls.
compiles=$(grep -E '^\[[0-9]+/[0-9]+\] /usr/bin/c(c|\+\+) .* -c ' "$first/build.log" || true)
[ -n "$compiles" ] || fail "no compile lines in the build log"
unfortified=$(grep -vE -- ' -O[1-3s] .*-D_FORTIFY_SOURCE=[2-9]( |$)' <<<"$compiles" | grep -oE -- '-c [^ ]+$' || true)
[ -z "$unfortified" ] || fail "compiled without fortified calls: $unfortified"

dpkg-deb -x "$deb" "$out/root"
for program in rizaverur kibu-info; do
  exe=$out/root/usr/bin/$program
  readelf -dW "$exe" | grep -q 'FLAGS.*BIND_NOW' || fail "$program: no BIND_NOW"
  readelf -lW "$exe" | grep -q GNU_RELRO || fail "$program: no RELRO"
  readelf -hW "$exe" | grep -q 'Type: *DYN' || fail "$program: not position-independent"
  symbols=$(readelf --dyn-syms -W "$exe")
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$program: no stack protector"
  grep -qE ' __[a-z0-9_]+_chk(@| |$)' <<<"$symbols" || fail "$program: no fortified calls"
  ! readelf -SW "$exe" | grep -qF '.comment' || fail "$program: a .comment section"
done

# The same files as the install rules give, and Debian's two beside them.
cmake --install "$build" --prefix "$out/installed/usr" >/dev/null
listing() { (cd "$1" && find . -type f -o -type l | sort); }
expected=$( (listing "$out/installed"; printf '%s\n' ./usr/share/doc/rizaverur/changelog.gz \
  ./usr/share/doc/rizaverur/copyright) | sort)
diff <(echo "$expected") <(listing "$out/root") || fail "the package's files are not the install rules' (< rules, > package)"

# The copyright file's licence, undone from its indented form, is LICENSE's text.
copyright=$out/root/usr/share/doc/rizaverur/copyright
licence=$(awk '/^License: Expat$/ { on = 1; next } on && /^ / { print } on && !/^ / { on = 0 }' "$copyright" |
  sed -E 's/^ //; s/^\.$//')
diff <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE") <(echo "$licence") ||
  fail "the copyright file's licence is not LICENSE's"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
grep -qxF "Copyright: $holder" "$copyright" || fail "the copyright file does not name '$holder'"

second=$out/second/built-somewhere-else
TZ=Pacific/Auckland LC_ALL=C.UTF-8 "$source_dir/tools/debian-package" "$second"
for package in "$first"/*.deb; do
  cmp "$package" "$second/${package##*/}" || fail "${package##*/} differs from one build to the next"
done
exit $status
