#!/usr/bin/env bash
# Holds kibu-info's manual page to its --help: every option column of --help
# ("--at <DATE[THH:MM[:SS]]>") must be a tag in the page's OPTIONS section
# ("--at DATE[THH:MM[:SS]]" once fonts are stripped), and every tag an option.
#   manpage_options.sh KIBU_INFO MAN_PAGE
set -euo pipefail
exe=$1
page=$2

help_options=$("$exe" --help |
  awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^ +-/' |
  sed -E 's/^ +//; s/ {2,}.*$//; s/[<>]//g' | sort)
page_options=$(awk '/^\.SH/ { on = ($2 == "OPTIONS"); next } on && tag { print } { tag = ($0 ~ /^\.TP/) }' "$page" |
  sed -E 's/\\f[BIRP]//g; s/\\-/-/g' | sort)

[ -n "$help_options" ] || { echo "no options read from $exe --help"; exit 1; }
status=0
while read -r line; do
  [ -z "$line" ] || { echo "in --help, not in the manual page: $line"; status=1; }
done < <(comm -23 <(echo "$help_options") <(echo "$page_options"))
while read -r line; do
  [ -z "$line" ] || { echo "in the manual page, not in --help: $line"; status=1; }
done < <(comm -13 <(echo "$help_options") <(echo "$page_options"))
exit $status
