# What the Wine test scripts share: their tally of failed checks, package
# files made byte by byte, and the search for a window by its title. Sourced,
# not run.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

# The server of the script's own prefix (KIBU_WINEPREFIX), kept up until it is
# stopped. Left to itself a server ends three seconds after its last program,
# and a program that meets it in its last moment can fail (two scripts once
# ended silently at a registry change, at the same moment): so it never ends
# unasked, and a stop waits until it is gone.
server_up() {
  mkdir -p "$KIBU_WINEPREFIX"
  WINEPREFIX=$KIBU_WINEPREFIX /usr/lib/wine/wineserver -p
}
server_down() {
  WINEPREFIX=$KIBU_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
  timeout 60 env WINEPREFIX="$KIBU_WINEPREFIX" /usr/lib/wine/wineserver -w 2>/dev/null || true
}

# The X window of the visible top-level window titled exactly TITLE (a
# regular expression), waiting for it. The application window, which has the
# program's title too, is left out: it has no size (1x1 under X), so no user
# sees it.
# A search fails as a whole when a window it looks at vanishes meanwhile (Wine
# makes and drops windows as a program starts), so it is simply asked again.
window_of() {
  local id
  for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [ "$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/{print $2}')" -gt 1 ] 2>/dev/null && { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}

# Closes window WIN with KEY (Return, Escape, alt+F4), as a user would: the
# window is activated and the key typed, again while the window is still there,
# in case the key came before its focus. The key goes to the focused window
# as typed keys do (XTEST), never with xdotool's --window: that types a key
# into the focused window but sends its release to the window by name, so
# when the window closes on the press the key stays down in the X server, and
# the next window to get the focus is closed by the repeating alt+F4.
press() {
  for _ in 1 2 3 4 5; do
    timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    sleep 0.3
    xdotool key "$2" 2>/dev/null || true
    sleep 0.7
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
  done
}

# A package file: VERSION SIZE COUNT DATE BATCH0..BATCH4
# A 32-bit little-endian number as printf escapes, for put.
le32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255))
}
put() { printf "$2" | dd of="$1" bs=1 seek="$3" conv=notrunc status=none; }
make_package() {
  local file=$1 version=$2 size=$3 count=$4 date=$5
  shift 5
  head -c 160 /dev/zero >"$file"
  put "$file" 'RIRUZOZ TeO' 0
  put "$file" "Fruit Rized V$version" 16
  put "$file" "$(le32 "$count")" 68
  put "$file" "$date" 72
  local i=0
  for b in "$@"; do
    put "$file" "$(le32 "$b")" $((92 + 8 * i))
    i=$((i + 1))
  done
  truncate -s "$size" "$file"
}
