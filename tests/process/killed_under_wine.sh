#!/usr/bin/env bash
# kibu-info.exe under Wine, held by strace as it flushes the image to disk and
# ended there from outside (SIGKILL, SIGTERM): the old image is left, and
# nothing beside it, as the system deletes the unfinished file.
#   killed_under_wine.sh KIBU-INFO.EXE WINE-RUN
set -euo pipefail
exe=$(realpath "$1")
wine_run=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A version 2.00 package, 31 fruit in batch 0.
python3 - "$dir/DIVODODA.DAT" <<'PY'
import struct, sys
b = bytearray(132)
b[0:11], b[16:29], b[29:33] = b"RIRUZOZ TeO", b"Fruit Rized V", b"2.00"
b[68:72], b[72:82], b[92:96] = struct.pack("<i", 31), b"2026.12.06", struct.pack("<i", 31)
open(sys.argv[1], "wb").write(b)
PY

# Wine's own services started first, outside the held run.
(cd "$dir" && "$wine_run" "$exe" --version >/dev/null 2>&1) || true
fsync=$(printf '#include <sys/syscall.h>\nSYS_fsync\n' | cpp -P | tail -n 1)
failures=0
for sig in KILL TERM; do
  rm -f "$dir"/g.png*
  printf 'an image from before' >"$dir/g.png"
  # Run straight by Wine's loader (no retrying wrapper); the process that becomes the tool alone is followed.
  (cd "$dir" && exec env -u KIBU_WINE_HANG_RETRY strace -qq -o /dev/null -e trace=fsync,fdatasync \
    -e inject=fsync,fdatasync:delay_enter=3s "$wine_run" "$exe" --render g.png >/dev/null 2>&1) &
  tracer=$!
  # The tool, once it is held in fsync with its temp file there.
  tool=
  for _ in $(seq 1 300); do
    sleep 0.1
    for pid in $(pgrep -f -- "$exe --render g.png" || true); do
      if [ "$(cut -d' ' -f1 "/proc/$pid/syscall" 2>/dev/null)" = "$fsync" ] && ls "$dir" | grep -q '\.tmp$'; then
        tool=$pid
      fi
    done
    [ -n "$tool" ] && break
  done
  if [ -z "$tool" ]; then
    echo "FAIL: SIG$sig: the render was never held"
    failures=$((failures + 1))
    kill "$tracer" 2>/dev/null || true
    wait "$tracer" || true
    continue
  fi
  kill -"$sig" "$tool"
  for _ in $(seq 1 100); do
    [ -d "/proc/$tool" ] || break
    sleep 0.1
  done
  # strace lets go, if it has not ended with the tool.
  kill "$tracer" 2>/dev/null || true
  wait "$tracer" || true
  # The wine server closes the dead program's handles, and with the last one the file goes.
  for _ in $(seq 1 50); do
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "DIVODODA.DAT g.png " ] && break
    sleep 0.1
  done
  left=$(ls -A "$dir" | tr '\n' ' ')
  if [ "$left" = "DIVODODA.DAT g.png " ] && [ "$(cat "$dir/g.png")" = "an image from before" ]; then
    echo "ok: SIG$sig"
  else
    echo "FAIL: SIG$sig: left $left"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
