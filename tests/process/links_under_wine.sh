#!/usr/bin/env bash
# kibu-info.exe under Wine with host links beside it, the only links Wine
# makes (its CreateSymbolicLinkW reports success and makes none): a link by
# the image's name is replaced by the image, and the file it points to is left
# as it was; a link among the folders is followed; a link to a pipe is written
# through, as the system allows.
#   links_under_wine.sh KIBU-INFO.EXE WINE-RUN PACKAGE
set -euo pipefail
exe=$(realpath "$1")
wine_run=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$3" "$dir/v.dat"
cd "$dir"
printf 'the file it points to' >target.png
ln -s target.png link.png
ln -s missing.png dangling.png
mkdir real
ln -s real via
mkfifo pipe
ln -s pipe piped.png

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
is_png() { [ -f "$1" ] && [ ! -L "$1" ] && [ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' ')" = "89504e47" ]; }
render() { "$wine_run" "$exe" --render "$1" v.dat >/dev/null 2>"$dir/err" || fail "--render $1: $(cat "$dir/err")"; }

render link.png
is_png link.png || fail "the link by the image's name was not replaced by the image"
[ "$(cat target.png)" = "the file it points to" ] || fail "the file the link points to was written"
render dangling.png
is_png dangling.png || fail "the dangling link was not replaced by the image"
[ ! -e missing.png ] || fail "a file was made where the dangling link pointed"
render via/g.png
is_png real/g.png || fail "the image did not go through the folder's link"
cat pipe >"$dir/received" &
reader=$!
render piped.png
wait "$reader"
is_png "$dir/received" || fail "the image did not go into the pipe"
[ -L piped.png ] || fail "the link to the pipe was replaced"
[ $failures -eq 0 ] && echo "ok: links under Wine"
exit $((failures > 0))
