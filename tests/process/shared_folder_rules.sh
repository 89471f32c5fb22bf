#!/usr/bin/env bash
# The system's rules for shared folders (fs.protected_symlinks, _regular and
# _fifos) on for a run of kibu-info's tests, which run as processes side by
# side, and back as they were after it. Where root may not change them, this
# changes nothing and the tests that need them say so.
#   shared_folder_rules.sh on|off STATE_FILE
set -u
state=$2
case $1 in
  on)
    : >"$state"
    for rule in protected_symlinks protected_regular protected_fifos; do
      setting=/proc/sys/fs/$rule
      if [ "$(cat "$setting" 2>/dev/null)" = 0 ] && (echo 1 >"$setting") 2>/dev/null; then
        echo "$rule" >>"$state"
      fi
    done
    ;;
  off)
    [ -f "$state" ] || exit 0
    while read -r rule; do
      echo 0 >"/proc/sys/fs/$rule"
    done <"$state"
    rm -f "$state"
    ;;
esac
exit 0
