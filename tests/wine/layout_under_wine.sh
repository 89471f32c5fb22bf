#!/usr/bin/env bash
# Wine's programs, and the programs they start, run with the address space
# laid out without randomization, even when started from a shell that has it
# (tools/wine-run says why): each has ADDR_NO_RANDOMIZE in its personality,
# and its heap lies below the page Wine maps at 0x7ffe0000.
#   layout_under_wine.sh WINE-RUN
set -euo pipefail
wine_run=$(realpath "$1")
shared_page=$((0x7ffe0000))
no_randomize=$((0x40000))
marker=kibu-layout-$$

# cmd.exe starts a second one, which waits in ping while the layouts are read.
# Wine hands its programs' Unix environment on, and the mark in it tells this
# run's programs.
KIBU_LAYOUT_RUN=$marker setarch "$(uname -m)" "$wine_run" cmd /c "cmd /c ping -n 6 127.0.0.1 >nul" \
  >/dev/null 2>&1 &
run=$!
trap 'kill $run 2>/dev/null || true' EXIT

# Wine's processes of the run: start.exe, which Wine starts a program by bare
# name with, the two cmd.exe and ping.exe.
for _ in $(seq 1 100); do
  programs=
  for dir in /proc/[0-9]*; do
    [ "$(readlink "$dir/exe" 2>/dev/null)" = /usr/lib/wine/wine64 ] || continue
    grep -qz "^KIBU_LAYOUT_RUN=$marker\$" "$dir/environ" 2>/dev/null || continue
    programs="$programs ${dir#/proc/}"
  done
  [ "$(wc -w <<<"$programs")" -ge 4 ] && break
  sleep 0.1
done

failures=0
for pid in $programs; do
  name=$(tr "\0" " " <"/proc/$pid/cmdline" 2>/dev/null | sed "s/ *$//" | cut -c1-60) || continue
  personality=$((0x$(cat "/proc/$pid/personality")))
  heap_end=$(awk '/\[heap\]/ { split($1, a, "-"); print a[2] }' "/proc/$pid/maps" | tail -n 1)
  if (( (personality & no_randomize) == 0 )); then
    echo "FAIL: $name: address randomization on (personality $(printf '%x' "$personality"))"
    failures=$((failures + 1))
  elif [ -n "$heap_end" ] && (( 0x$heap_end > shared_page )); then
    echo "FAIL: $name: heap ends at 0x$heap_end, over Wine's page at 0x7ffe0000"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done
if [ "$(wc -w <<<"$programs")" -lt 4 ]; then
  echo "FAIL: found ${programs:-none} of the run's four Wine programs"
  failures=$((failures + 1))
fi
# The run ends by itself once ping has.
wait "$run" || true
trap - EXIT
exit $((failures > 0))
