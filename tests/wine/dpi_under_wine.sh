#!/usr/bin/env bash
# The real RizaVerur.exe under Wine at 120, 144 and 192 dots per inch (the
# prefix's LogPixels, read when the Wine server starts): the 96-dpi window
# scaled, its client size, the boxes' places, and the gauge drawn at the
# device's resolution, read from the screen at the tests' sample points.
#   dpi_under_wine.sh RizaVerur.exe window_probe.exe
set -euo pipefail
exe=$(realpath "$1")
probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/wine-run

if [ -z "${KIBU_UNDER_XVFB:-}" ]; then
  KIBU_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
# A prefix of its own: the scale is the whole prefix's, and the server restarts with each.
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

# The sample batches on their first day: the probe's gauge samples are for them.
mkdir -p "$work/package"
make_package "$work/package/DIVODODA.DAT" 2.00 132 66 0000.00.00 10 20 0 30 5
# The prefix, made once; its scale is set in the registry before each start of its server.
server_up
probe --gauge-samples >/dev/null
set_dpi() {
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' \
    /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# The design's boxes (client 352x326): left, top, width, height.
boxes="120 300 33 21|274 300 33 21"
scaled() { echo $(( ($1 * $2 + 48) / 96 )); }

for dpi in 120 144 192; do
  echo "== at $dpi dpi"
  set_dpi "$dpi"
  server_down
  server_up
  (cd "$work/package" && "$wine_run" "$exe" >/dev/null 2>&1) &
  win=$(window_of "Zubba Kibu package V2.00") || true
  if [ -z "$win" ]; then
    fail "no window at $dpi dpi"
    continue
  fi
  layout=$(probe --layout "Zubba Kibu package V2.00")
  expect_eq "client size at $dpi dpi" "$(grep '^client' <<<"$layout")" \
    "client $(scaled 352 "$dpi")x$(scaled 326 "$dpi")"
  expected=""
  IFS='|' read -ra designed <<<"$boxes"
  for box in "${designed[@]}"; do
    read -r l t w h <<<"$box"
    expected+="child Edit $(scaled "$l" "$dpi"),$(scaled "$t" "$dpi") \
$(( $(scaled $((l + w)) "$dpi") - $(scaled "$l" "$dpi") ))x$(( $(scaled $((t + h)) "$dpi") - $(scaled "$t" "$dpi") ))|"
  done
  expect_eq "boxes at $dpi dpi" "$(grep '^child' <<<"$layout" | tr '\n' '|')" "$expected"
  # Fully on the screen before it is read from there.
  timeout 10 xdotool windowmove --sync "$win" 20 40 >/dev/null 2>&1 || true
  sleep 1
  shot=$work/gauge-$dpi.png
  import -window "$win" "$shot"
  face=$(pixel "$shot" 4 4)
  percent=$(( dpi * 100 / 96 ))
  samples=$(probe --gauge-samples "$percent")
  [ -n "$samples" ] || fail "no gauge samples from the probe"
  while read -r x y want what; do
    [ "$want" = face ] && want=$face
    [ "$want" = scale ] && want=000000
    expect_eq "gauge at $x,$y ($what) at $dpi dpi" "$(pixel "$shot" "$x" "$y")" "$want"
  done <<<"$samples"
  [ -n "${KIBU_DPI_SHOTS:-}" ] && cp "$shot" "$KIBU_DPI_SHOTS/"
  # Dragged as small as it goes: the starting width, and 280 less the design's frame, scaled.
  timeout 10 xdotool windowsize --sync "$win" 100 100 >/dev/null 2>&1 || true
  sleep 1
  expect_eq "least client size at $dpi dpi" "$(probe --layout "Zubba Kibu package V2.00" | grep '^client')" \
    "client $(scaled 352 "$dpi")x$(scaled 246 "$dpi")"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
