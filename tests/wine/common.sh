# What the Wine test scripts share: their tally of failed checks and the search
# for a window by its title. Sourced, not run.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

# The X window of the visible top-level window titled exactly TITLE (a
# regular expression), waiting for it.
# A search fails as a whole when a window it looks at vanishes meanwhile (Wine
# makes and drops windows as a program starts), so it is simply asked again.
window_of() {
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
