#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands where, and
# that the desktop file and the AppStream metainfo validate.
#   install_layout.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.zubbakibu.rizaverur
expected=(
  bin/rizaverur
  bin/kibu-info
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/16x16/apps/$id.png
  share/icons/hicolor/32x32/apps/$id.png
  share/icons/hicolor/48x48/apps/$id.png
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/rizaverur.1.gz
  share/man/man1/kibu-info.1.gz
)
status=0
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || { echo "missing: $f"; status=1; }
done
[ -x "$prefix/bin/rizaverur" ] || { echo "not executable: bin/rizaverur"; status=1; }
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$extra" ] || { echo "unexpected files: $extra"; status=1; }

# PNG header: width and height (big-endian), bit depth 8, colour type 6 (RGBA).
for size in 16 32 48; do
  header=$(od -An -tu1 -j16 -N10 "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | tr -s ' ')
  [ "$header" = " 0 0 0 $size 0 0 0 $size 8 6" ] || { echo "icon $size: IHDR$header"; status=1; }
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" || status=1
grep -q 'release version="1.0.0.5"' "$prefix/share/metainfo/$id.metainfo.xml" || { echo "metainfo version"; status=1; }
exit $status
