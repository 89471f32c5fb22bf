#!/usr/bin/env bash
# kibu-info.exe under Wine counts the days open to the local date of the
# system's time zone, which Wine takes from TZ: the date Linux gives for the
# same TZ. (The C runtime reads TZ as well, and takes these names for UTC.)
#   time_zones.sh KIBU-INFO.EXE WINE-RUN
set -euo pipefail
exe=$(realpath "$1")
wine_run=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A version 2.00 package opened on DATE (YYYY.MM.DD), 31 fruit in batch 0.
package() {
  python3 - "$dir/DIVODODA.DAT" "$1" <<'PY'
import struct, sys
b = bytearray(132)
b[0:11], b[16:29], b[29:33] = b"RIRUZOZ TeO", b"Fruit Rized V", b"2.00"
b[68:72], b[72:82], b[92:96] = struct.pack("<i", 31), sys.argv[2].encode(), struct.pack("<i", 31)
open(sys.argv[1], "wb").write(b)
PY
}

failures=0
for tz in Pacific/Pago_Pago Pacific/Kiritimati Asia/Kolkata America/St_Johns UTC; do
  # Opened yesterday there: one day open. Asked again if midnight passed meanwhile.
  for _ in 1 2; do
    today=$(TZ=$tz date +%F)
    package "$(TZ=$tz date -d "$today - 1 day" +%Y.%m.%d)"
    out=$(cd "$dir" && TZ=$tz "$wine_run" "$exe" --json) || true
    [ "$(TZ=$tz date +%F)" = "$today" ] && break
  done
  case $out in
    *'"days_open":1,'*) echo "ok: $tz" ;;
    *) echo "FAIL: $tz, local date $today: $out"; failures=$((failures + 1)) ;;
  esac
done
exit $((failures > 0))
