#!/usr/bin/env bash
# Each program imports only DLLs that come with Windows itself, so that one
# file runs anywhere: no C or C++ run-time, threads or toolkit DLL to ship.
# The DLLs a program loads on first use (DELAYED, the delay-load list of the
# code it is built from, given before it) are not imported at start: a
# function missing from that list would bring its DLL back into the start.
#   system_dlls.sh OBJDUMP [--delayed="DELAYED..."] PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
delayed=
# Windows' own, as named in import tables (any case).
system="advapi32 comctl32 comdlg32 dwmapi gdi32 kernel32 msvcrt oleacc ole32 oleaut32 shell32 user32 windowscodecs"
status=0
for exe in "$@"; do
  case $exe in --delayed=*) delayed=${exe#--delayed=}; continue ;; esac
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$dlls" ] || { echo "FAIL: no imports read from $exe"; status=1; continue; }
  echo "$(basename "$exe"): $(echo $dlls)"
  for dll in $dlls; do
    case " $system " in
      *" ${dll%.dll} "*) ;;
      *) echo "FAIL: $(basename "$exe") imports $dll, which Windows does not bring"; status=1 ;;
    esac
    case " $delayed " in
      *" ${dll%.dll} "*) echo "FAIL: $(basename "$exe") imports $dll at start, which it loads on first use"; status=1 ;;
    esac
  done
done
exit $status
