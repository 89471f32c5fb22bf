#!/usr/bin/env bash
# Both programs' resources as Windows reads them from the exe files: the
# viewer's icon group, what each manifest asks for, each version block.
#   resources_under_wine.sh RizaVerur.exe kibu-info.exe window_probe.exe
set -euo pipefail
viewer=$(realpath "$1")
info=$(realpath "$2")
probe=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../tools/wine-run

# shellcheck source=common.sh
. "$here/common.sh"
resources() { "$wine_run" "$probe" --resources "Z:${1//\//\\}" 2>/dev/null | tr -d '\r' | tr '\n' '|'; }

version_block() {
  echo "version CompanyName Zubba Kibu|version FileDescription $1|version FileVersion 1.0.0.5|\
version InternalName $2|version LegalCopyright Copyright (c) 2026 The Zubba Kibu package viewer developers|\
version OriginalFilename $2.exe|version ProductName Zubba Kibu package|version ProductVersion 1.0.0.5|"
}

echo "== RizaVerur.exe: icon group, manifest, version block"
expect_eq "RizaVerur.exe" "$(resources "$viewer")" \
  "icon 16x16 32 bits|icon 32x32 32 bits|icon 48x48 32 bits|manifest common controls 6: 1|\
manifest dpiAwareness PerMonitorV2, PerMonitor|manifest longPathAware true|manifest supportedOS 7 8 8.1 10|\
$(version_block "Displays Zubba Kibu packages." RizaVerur)"

echo "== kibu-info.exe: manifest, version block"
expect_eq "kibu-info.exe" "$(resources "$info")" \
  "manifest common controls 6: 0|manifest longPathAware true|manifest supportedOS 7 8 8.1 10|\
$(version_block "Shows the state of a Kibu fruit package file." kibu-info)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
