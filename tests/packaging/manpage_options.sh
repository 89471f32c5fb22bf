#!/usr/bin/env bash
# Holds kibu-info's manual page to its --help, in both directions:
# - every option column of --help ("--at <DATE[THH:MM[:SS]]>") is a tag in the
#   page's OPTIONS section ("--at DATE[THH:MM[:SS]]" once fonts are stripped),
#   and every tag an option;
# - every option name in --help ("--at", "-h", "--help") is in the SYNOPSIS,
#   and every option name there is one of --help's.
#   manpage_options.sh KIBU_INFO MAN_PAGE
set -euo pipefail
exe=$1
page=$2

status=0
# Reports the lines of $2 missing from $3 and those of $3 missing from $2; $1
# names what is compared.
compare() {
  local what=$1 help=$2 page=$3 line
  [ -n "$help" ] || { echo "no $what read from $exe --help"; status=1; return; }
  [ -n "$page" ] || { echo "no $what read from $page"; status=1; return; }
  while read -r line; do
    [ -z "$line" ] || { echo "$what in --help, not in the manual page: $line"; status=1; }
  done < <(comm -23 <(echo "$help") <(echo "$page"))
  while read -r line; do
    [ -z "$line" ] || { echo "$what in the manual page, not in --help: $line"; status=1; }
  done < <(comm -13 <(echo "$help") <(echo "$page"))
}

# The page's text in one section, fonts and escaped hyphens undone.
section() {
  awk -v name="$1" '/^\.SH/ { on = ($2 == name); next } on' "$page" | sed -E 's/\\f[BIRP]//g; s/\\-/-/g'
}

help_columns=$("$exe" --help |
  awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^ +-/' |
  sed -E 's/^ +//; s/ {2,}.*$//; s/[<>]//g' | sort)
page_tags=$(section OPTIONS | awk 'tag { print } { tag = ($0 ~ /^\.TP/) }' | sort)
compare "option column" "$help_columns" "$page_tags"

# Option names: a hyphen or two and a word, at the start or after a space, a
# bracket or a bar.
names() { grep -oE '(^|[][ |,])--?[a-z][a-z-]*' | sed -E 's/^[][ |,]//' | sort -u; }
help_names=$(echo "$help_columns" | sed -E 's/ [^-].*$//' | names)
synopsis_names=$(section SYNOPSIS | grep -v '^\.' | names)
compare "option" "$help_names" "$synopsis_names"
exit $status
