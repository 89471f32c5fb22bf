#!/usr/bin/env bash
# The real RizaVerur.exe under Wine in the high-contrast schemes (the system
# colours in the prefix's registry, read when its server starts): the face in
# the scheme's colour, the gauge's scale in its text colour, read from the
# screen at the tests' sample points, and a tick label as readable.
#   schemes_under_wine.sh RizaVerur.exe window_probe.exe
set -euo pipefail
exe=$(realpath "$1")
probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/wine-run

if [ -z "${KIBU_UNDER_XVFB:-}" ]; then
  KIBU_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
work=$(mktemp -d)
# A prefix of its own: the colours are the whole prefix's.
export KIBU_WINEPREFIX=$work/prefix
openbox >/dev/null 2>&1 &
wm=$!
cleanup() {
  server_down
  kill $wm 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1

# shellcheck source=common.sh
. "$here/common.sh"
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
probe() { "$wine_run" "$probe" "$@" 2>/dev/null | tr -d '\r'; }
# Of the RRGGBB colours on standard input, the one of most contrast against
# FACE, after WCAG's contrast ratio times 100.
strongest_against() {
  python3 -c '
import sys
def lum(h):
    c = [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)]
    c = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 for v in c]
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
def ratio(a, b):
    a, b = sorted((lum(a), lum(b)))
    return (b + 0.05) / (a + 0.05)
best = max((ratio(c, sys.argv[1]), c) for c in sys.stdin.read().split())
print(int(best[0] * 100), best[1])' "$1"
}

mkdir -p "$work/package"
make_package "$work/package/DIVODODA.DAT" 2.00 132 66 0000.00.00 10 20 0 30 5
server_up
probe --gauge-samples >/dev/null # makes the prefix
samples=$(probe --gauge-samples)
[ -n "$samples" ] || fail "no gauge samples from the probe"

# Windows' "High Contrast Black" and "High Contrast White": face, text.
for scheme in "black 0_0_0 255_255_255" "white 255_255_255 0_0_0"; do
  read -r name face text <<<"$scheme"
  echo "== high contrast $name"
  face=${face//_/ } text=${text//_/ }
  for key in ButtonFace Window Menu; do
    "$wine_run" reg add 'HKCU\Control Panel\Colors' \
      /v "$key" /t REG_SZ /d "$face" /f >/dev/null 2>&1
  done
  for key in ButtonText WindowText MenuText; do
    "$wine_run" reg add 'HKCU\Control Panel\Colors' \
      /v "$key" /t REG_SZ /d "$text" /f >/dev/null 2>&1
  done
  server_down
  server_up
  (cd "$work/package" && "$wine_run" "$exe" >/dev/null 2>&1) &
  win=$(window_of "Zubba Kibu package V2.00") || true
  if [ -z "$win" ]; then
    fail "no window in high contrast $name"
    continue
  fi
  timeout 10 xdotool windowmove --sync "$win" 20 40 >/dev/null 2>&1 || true
  sleep 1
  shot=$work/contrast-$name.png
  import -window "$win" "$shot"
  hex() { printf '%02X%02X%02X' $1; }
  want_face=$(hex "$face") want_text=$(hex "$text")
  expect_eq "face in high contrast $name" "$(pixel "$shot" 4 4)" "$want_face"
  while read -r x y want what; do
    case $want in face) want=$want_face ;; scale) want=$want_text ;; *) continue ;; esac
    expect_eq "gauge at $x,$y ($what) in high contrast $name" "$(pixel "$shot" "$x" "$y")" "$want"
  done <<<"$samples"
  # The label "50", straight below the centre (176,269 at the design size):
  # its strongest pixel against the face, at 3:1 at least.
  strongest=$(convert "$shot" -crop 12x12+170+263 +repage -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | tr -d '#' |
    strongest_against "$want_face")
  ratio=${strongest%% *}
  [ "${ratio:-0}" -ge 300 ] || fail "the label 50 in high contrast $name: strongest ${strongest:-none} against $want_face"
  [ -n "${KIBU_SCHEME_SHOTS:-}" ] && cp "$shot" "$KIBU_SCHEME_SHOTS/"
  press "$win" alt+F4
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
