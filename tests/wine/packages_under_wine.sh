#!/usr/bin/env bash
# The Windows distribution as a user and deployment tools meet it, under Wine
# in a prefix of its own on a virtual display of its own: the zip's contents,
# then the installer run silently, what it installed (files, Start menu
# shortcut, Apps & Features entry, its values' names and types), the installed
# viewer showing a package, and the quiet uninstall command the entry names
# leaving nothing behind; then the same in a folder named beyond Latin-1,
# made by the installer and installed into twice.
#   packages_under_wine.sh VERSION ZIP SETUP.exe RizaVerur.exe kibu-info.exe install_probe.exe LICENSE
set -euo pipefail
version=$1
zip=$(realpath "$2")
setup=$(realpath "$3")
viewer=$(realpath "$4")
info=$(realpath "$5")
probe=$(realpath "$6")
license=$(realpath "$7")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/wine-run

for package in "$zip" "$setup"; do
  if [ ! -f "$package" ] || [ "$viewer" -nt "$package" ] || [ "$info" -nt "$package" ]; then
    echo "FAIL: $package is missing or older than the programs; make it with ./dev windows"
    exit 1
  fi
done

if [ -z "${KIBU_PACKAGES_UNDER_XVFB:-}" ]; then
  KIBU_PACKAGES_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
openbox >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d)
# The installer writes into this prefix; Wine's menu builder would copy the
# shortcuts into the desktop's menus outside it, so it is off.
export KIBU_WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME=$work/xdg-data XDG_CONFIG_HOME=$work/xdg-config
viewer_pid=
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  server_down
  kill $wm 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1

# shellcheck source=common.sh
. "$here/common.sh"
server_up
probe() { "$wine_run" "$probe" "$@" 2>/dev/null | tr -d '\r'; }
# Everything under C:\ as paths, one a line.
tree() { (cd "$KIBU_WINEPREFIX/drive_c" && find . | LC_ALL=C sort); }
# A path in Wine's Z: drive.
windows_path() { echo "Z:${1//\//\\}"; }
# The Apps & Features entry: one value a line, "ROOT NAME TYPE VALUE", by name.
entry() { probe uninstall RizaVerur | LC_ALL=C sort; }
# What Apps & Features and deployment tools read, for an installation in
# folder $1 (as Windows writes it) whose files take $2 KiB.
expected_entry() {
  printf '%s\n' "HKLM DisplayIcon REG_SZ $1\\RizaVerur.exe" "HKLM DisplayName REG_SZ Zubba Kibu package" \
    "HKLM DisplayVersion REG_SZ $version" "HKLM EstimatedSize REG_DWORD $2" "HKLM InstallLocation REG_SZ $1" \
    "HKLM NoModify REG_DWORD 1" "HKLM NoRepair REG_DWORD 1" "HKLM Publisher REG_SZ Zubba Kibu" \
    "HKLM QuietUninstallString REG_SZ \"$1\\Uninstall.exe\" /S" "HKLM StartMenu REG_SZ Zubba Kibu package" \
    "HKLM UninstallString REG_SZ \"$1\\Uninstall.exe\""
}
kib() { echo $(($(cat "$1"/* | wc -c) / 1024)); }
# Uninstalls as deployment tools do, with the entry's QuietUninstallString,
# then waits for the uninstaller's copy to finish. Its copy lies in the
# temporary folder until the next start of Windows, as NSIS arranges; a
# restart of the prefix deletes it. Wine's restart leaves the emptied folder
# of the copy (~nsuN.tmp), the one thing allowed to remain; nothing else may
# differ from the tree before installing.
quiet_uninstall() {
  local dir=$1 status=0
  probe quiet-uninstall RizaVerur >/dev/null || status=$?
  expect_eq "quiet uninstall exit code" "$status" 0
  for _ in $(seq 1 120); do
    [ -e "$dir" ] || break
    sleep 0.5
  done
  "$wine_run" wineboot -r >/dev/null 2>&1 || true
  local temp_copy='^> \./users/[^/]+/Temp/~nsu[^/]*\.tmp$' left
  # Once a temporary file that nothing of ours makes (C:\windows\WD2270.tmp)
  # was seen there just after the restart: what counts as left is what stays
  # for five seconds.
  for _ in $(seq 1 25); do
    left=$(diff <(echo "$before") <(tree) | grep '^[<>]' | grep -Ev "$temp_copy" || true)
    [ -z "$left" ] && break
    sleep 0.2
  done
  expect_eq "files left after uninstalling" "$left" ""
  # What such a file is and who holds it, for whoever looks into it.
  sed -n 's|^> \./||p' <<<"$left" | while IFS= read -r path; do
    ls -ld --time-style=+%T.%N "$KIBU_WINEPREFIX/drive_c/$path" || true
    if [ -f "$KIBU_WINEPREFIX/drive_c/$path" ]; then head -c 64 "$KIBU_WINEPREFIX/drive_c/$path" | od -c; fi
  done
  [ -z "$left" ] || ps -eo pid,etimes,args | grep -i -e '[w]ine' -e '\.exe' || true
  expect_eq "Apps & Features entry after uninstalling" "$(entry)" ""
}

echo "== the zip: the two programs, the readme and the licence in one folder"
top=RizaVerur-$version-win64
expect_eq "zip entries" "$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')" \
  "$top/LICENSE.txt $top/README.txt $top/RizaVerur.exe $top/kibu-info.exe "
(cd "$work" && cmake -E tar xf "$zip")
cmp -s "$work/$top/RizaVerur.exe" "$viewer" || fail "the zip's RizaVerur.exe is not the one built"
cmp -s "$work/$top/kibu-info.exe" "$info" || fail "the zip's kibu-info.exe is not the one built"
expect_eq "licence text" "$(tr -d '\r' <"$work/$top/LICENSE.txt")" "$(cat "$license")"
expect_eq "licence line ends" "$(grep -c $'\r$' "$work/$top/LICENSE.txt")" "$(wc -l <"$license")"
expect_eq "readme names the version" "$(grep -c "$version" "$work/$top/README.txt")" 1
expect_eq "kibu-info.exe from the zip" "$(cd "$work" && "$wine_run" "$work/$top/kibu-info.exe" --version)" \
  "kibu-info $version"

echo "== the installer, silent"
before=$(tree)
status=0
"$wine_run" "$setup" /S >/dev/null 2>&1 || status=$?
expect_eq "installer exit code" "$status" 0

install_dir="$KIBU_WINEPREFIX/drive_c/Program Files/RizaVerur"
expect_eq "installed files" "$(ls "$install_dir" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')" \
  "LICENSE.txt README.txt RizaVerur.exe Uninstall.exe kibu-info.exe "
cmp -s "$install_dir/RizaVerur.exe" "$viewer" || fail "the installed RizaVerur.exe is not the one built"
cmp -s "$install_dir/kibu-info.exe" "$info" || fail "the installed kibu-info.exe is not the one built"
cmp -s "$install_dir/LICENSE.txt" "$work/$top/LICENSE.txt" || fail "the installed licence differs from the zip's"

menu='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Zubba Kibu package'
expect_eq "Start menu entries" \
  "$(ls "$KIBU_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zubba Kibu package" 2>/dev/null |
    tr '\n' '|')" "Uninstall.lnk|Zubba Kibu package.lnk|"
expect_eq "shortcut" "$(probe shortcut "$menu\\Zubba Kibu package.lnk" | tr '\n' '|')" \
  'target C:\Program Files\RizaVerur\RizaVerur.exe|idlist C:\Program Files\RizaVerur\RizaVerur.exe|icon C:\Program Files\RizaVerur\RizaVerur.exe,0|folder C:\Program Files\RizaVerur|'

expect_eq "Apps & Features entry" "$(entry)" \
  "$(expected_entry 'C:\Program Files\RizaVerur' "$(kib "$install_dir")" | LC_ALL=C sort)"

echo "== the installer again, over the installed copy"
status=0
"$wine_run" "$setup" /S >/dev/null 2>&1 || status=$?
expect_eq "second installer exit code" "$status" 0
expect_eq "installed files after installing again" "$(ls "$install_dir" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')" \
  "LICENSE.txt README.txt RizaVerur.exe Uninstall.exe kibu-info.exe "
expect_eq "Apps & Features entries after installing again" "$(probe uninstall RizaVerur | grep -c DisplayName)" 1

echo "== the installed programs run"
dir=$work/package
mkdir -p "$dir"
cp "$here/../../examples/DIVODODA.DAT" "$dir/"
expect_eq "installed kibu-info.exe" "$(cd "$dir" && "$wine_run" "$install_dir/kibu-info.exe" --json --at 2026-12-16)" \
  '{"version":"2.00","remaining":66,"opened":"0000.00.00","days_open":0,"batch_counts":[8,12,6,17,23],"stage_totals":[8,12,6,17,23,0,0]}'
(cd "$dir" && "$wine_run" "$install_dir/RizaVerur.exe" >/dev/null 2>&1; echo $? >"$work/status") &
viewer_pid=$!
win=$(window_of 'Zubba Kibu package V2\.00') || true
if [ -z "$win" ]; then
  fail "the installed viewer shows no window 'Zubba Kibu package V2.00'"
else
  press "$win" alt+F4
fi
for _ in $(seq 1 100); do [ -f "$work/status" ] && break; sleep 0.2; done
expect_eq "viewer exit code" "$(cat "$work/status" 2>/dev/null || echo 'still running')" 0
viewer_pid=

echo "== the quiet uninstall command of the entry"
quiet_uninstall "$install_dir"

echo "== in a folder named beyond Latin-1 that the installer makes, installed into twice"
folder='C:\Programme Zübà Ω\Rizä Vérur'
install_dir="$KIBU_WINEPREFIX/drive_c/Programme Zübà Ω/Rizä Vérur"
# /D= must come last and unquoted, so the command line is handed over as it is.
for time in first second; do
  status=0
  probe run "\"$(windows_path "$setup")\" /S /D=$folder" >/dev/null || status=$?
  expect_eq "installer exit code, $time time" "$status" 0
  expect_eq "installed files, $time time" "$(ls "$install_dir" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')" \
    "LICENSE.txt README.txt RizaVerur.exe Uninstall.exe kibu-info.exe "
done
expect_eq "Apps & Features entry" "$(entry)" "$(expected_entry "$folder" "$(kib "$install_dir")" | LC_ALL=C sort)"
# The shortcut names the folder in Unicode, as its item list shows, and
# Windows reads it so. Wine's own shortcut code keeps the path it resolves
# (target) in the ANSI code page only, so that Ω becomes O there and Wine
# cannot start such a shortcut: a shortcut that any program makes through
# Wine's IShellLinkW, or that Windows writes, gives the same.
shortcut=$(probe shortcut "$menu\\Zubba Kibu package.lnk")
expect_eq "shortcut in that folder" "$(grep -v '^target ' <<<"$shortcut" | tr '\n' '|')" \
  "idlist $folder\\RizaVerur.exe|icon $folder\\RizaVerur.exe,0|folder $folder|"
quiet_uninstall "$install_dir"

# The registry files are written when the prefix's server ends.
server_down
expect_eq "registry keys left" "$(grep -i -e 'RizaVerur' -e 'Zubba Kibu' "$KIBU_WINEPREFIX"/*.reg || true)" ""

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
