#!/usr/bin/env bash
# The real RizaVerur.exe under Wine on a virtual display with a window manager,
# driven as a user would: package files made here, keys sent with xdotool, the
# windows read with window_probe (as the system sees them) and from the screen.
#   viewer_under_wine.sh RizaVerur.exe window_probe.exe
set -euo pipefail
exe=$(realpath "$1")
probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/wine-run

if [ -z "${KIBU_UNDER_XVFB:-}" ]; then
  KIBU_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
openbox >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d)
# A prefix of its own: the probe finds windows by their titles, and the other
# tests' windows, in the shared prefix, have the same titles.
export KIBU_WINEPREFIX=$work/prefix
viewers=()
cleanup() {
  for pid in "${viewers[@]}"; do kill "$pid" 2>/dev/null || true; done
  server_down
  kill $wm 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1

# shellcheck source=common.sh
. "$here/common.sh"

# Starts the viewer in a folder; its exit status lands in $work/status. Wine
# logs every exception the viewer raises, swallowed or not, into $work/seh.log.
start_viewer() {
  (cd "$1" && WINEDEBUG=+seh "$wine_run" "$exe" >/dev/null 2>>"$work/seh.log"; echo $? >"$work/status") &
  viewers+=($!)
}
wait_for_exit() {
  for _ in $(seq 1 100); do
    [ -f "$work/status" ] && { cat "$work/status"; rm -f "$work/status"; return; }
    sleep 0.2
  done
  echo "still running"
}
probe() { "$wine_run" "$probe" "$1" 2>/dev/null | tr -d '\r'; }
# The window's client area as a screen reader reads it, from this other process.
probe_accessible() { "$wine_run" "$probe" --accessible "$1" 2>/dev/null | tr -d '\r'; }
# The colour at a point of a screenshot, as RRGGBB.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# The prefix made before the first window is waited for.
server_up
"$wine_run" "$probe" --gauge-samples >/dev/null 2>&1

echo "== a 2.00 package opens, shows its counts and draws the gauge"
dir=$work/v200
mkdir -p "$dir"
make_package "$dir/DIVODODA.DAT" 2.00 132 66 0000.00.00 10 20 0 30 5
start_viewer "$dir"
win=$(window_of "Zubba Kibu package V2.00") || true
if [ -z "$win" ]; then
  fail "no window 'Zubba Kibu package V2.00'"
else
  state=$(probe "Zubba Kibu package V2.00")
  expect_eq "class" "$(grep '^class' <<<"$state")" "class TfrmMain"
  expect_eq "client size" "$(grep '^client' <<<"$state")" "client 352x326"
  expect_eq "border icons" "$(grep '^sysmenu' <<<"$state")" "sysmenu 1 maximizebox 1 minimizebox 0 sizeable 1"
  expect_eq "boxes" "$(grep '^child Edit' <<<"$state" | tr '\n' '|')" "child Edit 66|child Edit 0|"
  expect_eq "X client size" "$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')" "352x326"
  # The taskbar entry: the X window of the application window, 1x1, titled
  # with the application title, with the program's icon; the main window is
  # its transient and has no entry of its own.
  app=""
  for id in $(xdotool search --name "^Zubba Kibu package\$" 2>/dev/null); do
    [ "$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/{print $2}')" = 1 ] && app=$id
  done
  if [ -z "$app" ]; then
    fail "no X window carries the taskbar entry"
  else
    xprop -id "$app" _NET_WM_STATE | grep -q SKIP_TASKBAR && fail "the taskbar entry's window skips the taskbar"
    xprop -id "$app" _NET_WM_ICON | grep -q "_NET_WM_ICON(CARDINAL) =" || fail "the taskbar entry has no icon"
    xprop -id "$win" _NET_WM_STATE | grep -q SKIP_TASKBAR || fail "the main window has a taskbar entry of its own"
    expect_eq "the main window's owner" "$(xprop -id "$win" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')" \
      "$(printf '0x%x' "$app")"
  fi
  # The window described by the stages, read as it appears; the gauge first,
  # a chart over the dial's square, then the two boxes, named by their labels
  # (the day count's unit too), the numbers their values.
  expect_eq "as a screen reader reads it" "$(probe_accessible "Zubba Kibu package V2.00" | tr '\n' '|')" \
    "client client name Zubba Kibu package V2.00 description Ripeness: \
Stage 0: 10 fruit. Stage 1: 20 fruit. Stage 3: 30 fruit. Stage 4: 5 fruit. children 3|element chart name Ripeness description \
Stage 0: 10 fruit. Stage 1: 20 fruit. Stage 3: 30 fruit. Stage 4: 5 fruit. at 65,32 223x223|\
object Edit text name The number of Kibu fruit remaining is value 66|\
object Edit text name The Kibu package has been open for days value 0|"
  sleep 1
  shot=$work/v200.png
  import -window "$win" "$shot"
  face=$(pixel "$shot" 4 4)
  # The tests' table of sample points, for this package and the design size.
  samples=$("$wine_run" "$probe" --gauge-samples 2>/dev/null | tr -d '\r')
  [ -n "$samples" ] || fail "no gauge samples from the probe"
  while read -r x y want what; do
    [ "$want" = face ] && want=$face
    [ "$want" = scale ] && want=000000
    expect_eq "gauge at $x,$y ($what)" "$(pixel "$shot" "$x" "$y")" "$want"
  done <<<"$samples"
  # Activation enters the first box and selects it; Tab moves on; typing
  # changes nothing in a read-only box.
  timeout 10 xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  sleep 0.5
  expect_eq "focus on activation" "$(probe "Zubba Kibu package V2.00" | grep '^focus')" "focus 66 sel 0-2"
  xdotool key Tab
  sleep 0.3
  expect_eq "focus after Tab" "$(probe "Zubba Kibu package V2.00" | grep '^focus')" "focus 0 sel 0-1"
  xdotool type 123
  xdotool key Tab
  sleep 0.3
  expect_eq "boxes after typing" "$(probe "Zubba Kibu package V2.00" | grep '^child Edit' | tr '\n' '|')" \
    "child Edit 66|child Edit 0|"
  press "$win" alt+F4
  expect_eq "exit code after closing" "$(wait_for_exit)" 0
fi

echo "== a 1.10 package of exactly 82 bytes opens"
dir=$work/v110
mkdir -p "$dir"
make_package "$dir/DIVODODA.DAT" 1.10 82 42 0000.00.00
start_viewer "$dir"
win=$(window_of "Zubba Kibu package V1.10") || true
if [ -z "$win" ]; then
  fail "no window 'Zubba Kibu package V1.10'"
else
  expect_eq "boxes" "$(probe "Zubba Kibu package V1.10" | grep '^child Edit' | tr '\n' '|')" "child Edit 42|child Edit 0|"
  press "$win" alt+F4
  expect_eq "exit code" "$(wait_for_exit)" 0
fi

echo "== a wrong version: the Error message, then the program ends with 0"
dir=$work/v305
mkdir -p "$dir"
make_package "$dir/DIVODODA.DAT" 3.05 132 1 0000.00.00
start_viewer "$dir"
win=$(window_of Error) || true
if [ -z "$win" ]; then
  fail "no Error box"
else
  expect_eq "message" "$(probe Error | grep '^child Static' | grep -v '^child Static $' | head -1)" \
    'child Static Error! File "DIVODODA.DAT" has wrong version number: "3.05"'
  press "$win" Return
  expect_eq "exit code" "$(wait_for_exit)" 0
fi

echo "== no package: the open dialog; Cancel gives the message and exit code 0"
dir=$work/none
mkdir -p "$dir"
start_viewer "$dir"
win=$(window_of Open) || true
if [ -z "$win" ]; then
  fail "no Open dialog"
else
  dialog=$(probe Open)
  grep -qx "child Edit DIVODODA.DAT" <<<"$dialog" || fail "the dialog opens without the default name: $dialog"
  grep -qx "child ComboBox DIVODODA.DAT" <<<"$dialog" || fail "the first file type is not active: $dialog"
  grep -q "sizeable 1" <<<"$dialog" || fail "the dialog cannot be resized"
  press "$win" Escape
  win=$(window_of Error) || true
  if [ -z "$win" ]; then
    fail "no Error box after Cancel"
  else
    expect_eq "message" "$(probe Error | grep '^child Static' | grep -v '^child Static $' | head -1)" \
      'child Static Error! File "DIVODODA.DAT" does not exist or is invalid!'
    press "$win" Return
    expect_eq "exit code" "$(wait_for_exit)" 0
  fi
fi

echo "== a 127-byte 2.00 file: the standard error box, then the window with empty boxes"
dir=$work/short
mkdir -p "$dir"
make_package "$dir/DIVODODA.DAT" 2.00 127 66 0000.00.00 1 2 3 4 5
start_viewer "$dir"
win=$(window_of "Zubba Kibu package") || true
if [ -z "$win" ]; then
  fail "no box titled 'Zubba Kibu package'"
else
  expect_eq "message" "$(probe "Zubba Kibu package" | grep '^child Static' | grep -v '^child Static $' | head -1)" \
    'child Static Stream read error.'
  press "$win" Return
  sleep 1
  state=$(probe "Zubba Kibu package")
  expect_eq "window after the error" "$(grep '^class' <<<"$state")" "class TfrmMain"
  expect_eq "boxes" "$(grep '^child Edit' <<<"$state" | tr '\n' '|')" "child Edit |child Edit |"
  expect_eq "the gauge read out" "$(probe_accessible "Zubba Kibu package" | grep '^element')" \
    "element chart name Ripeness description No fruit at 65,32 223x223"
  win=$(window_of "Zubba Kibu package") || true
  [ -n "$win" ] && press "$win" alt+F4
  expect_eq "exit code" "$(wait_for_exit)" 0
fi

echo "== a bad date: its conversion error after the remaining count is shown"
dir=$work/date
mkdir -p "$dir"
make_package "$dir/DIVODODA.DAT" 2.00 132 31 2026.1x.06 1 2 4 8 16
start_viewer "$dir"
win=$(window_of "Zubba Kibu package") || true
if [ -z "$win" ]; then
  fail "no box titled 'Zubba Kibu package'"
else
  expect_eq "message" "$(probe "Zubba Kibu package" | grep '^child Static' | grep -v '^child Static $' | head -1)" \
    "child Static '1x' is not a valid integer value."
  press "$win" Return
  win=$(window_of "Zubba Kibu package V2.00") || true
  expect_eq "boxes" "$(probe "Zubba Kibu package V2.00" | grep '^child Edit' | tr '\n' '|')" "child Edit 31|child Edit |"
  [ -n "$win" ] && press "$win" alt+F4
  expect_eq "exit code" "$(wait_for_exit)" 0
fi

echo "== no access violation at any start or end"
expect_eq "access violations (c0000005) logged by Wine" "$(grep -c c0000005 "$work/seh.log")" 0

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
