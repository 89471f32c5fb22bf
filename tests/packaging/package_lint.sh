#!/usr/bin/env bash
# Builds the Debian package into a scratch folder and holds it to Debian's
# standard: no lintian error or warning, and a changelog whose newest entry is
# the package's version.
#   package_lint.sh BUILD_DIR CPACK
set -euo pipefail
build=$1
cpack=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single .deb in $out"; exit 1; }
deb=${debs[0]}

status=0
# lintian only unpacks and reads the package, so running it as root is safe.
lintian --allow-root --fail-on error,warning "$deb" || status=1

dpkg-deb -x "$deb" "$out/root"
changelog_version=$(zcat "$out/root/usr/share/doc/rizaverur/changelog.gz" | dpkg-parsechangelog -l- -SVersion)
package_version=$(dpkg-deb -f "$deb" Version)
[ "$changelog_version" = "$package_version" ] ||
  { echo "changelog is at $changelog_version, the package at $package_version"; status=1; }
exit $status
