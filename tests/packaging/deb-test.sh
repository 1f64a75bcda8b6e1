#!/usr/bin/env bash
# Packs the build with `cpack -G DEB` and checks the package: its name and version, that it declares
# the shared libraries it needs, and that it holds the program, the assets, the menu entry, the icon,
# the metainfo and the licences under /usr.
#   deb-test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/pg-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
debs=("$work"/parking-game_*.deb)
[[ -f "${debs[0]}" ]] || { echo "no package written" >&2; ls "$work" >&2; exit 1; }
deb=${debs[0]}

[[ "$(dpkg-deb -f "$deb" Package)" == parking-game ]]
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]]
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libepoxy0 libsqlite3-0 libcurl4 libgl1; do
  [[ "$depends" == *"$lib"* ]] || { echo "Depends lacks $lib: $depends" >&2; exit 1; }
done

files=$(dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }')
for f in ./usr/bin/parking-game ./usr/share/parking-game/config.json \
    "./usr/share/parking-game/Resources/New Folder/Level_199.json" ./usr/share/parking-game/fonts/DejaVuSans.ttf \
    ./usr/share/applications/$app_id.desktop ./usr/share/metainfo/$app_id.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/$app_id.png ./usr/share/doc/parking-game/licenses/imgui.txt; do
  grep -qxF -- "$f" <<<"$files" || { echo "not in the package: $f" >&2; exit 1; }
done
# Nothing of the build machine or the checkout may travel in the package.
if grep -v '^\./usr/' <<<"$files" | grep -vxF './' | grep -q .; then
  echo "files outside /usr:" >&2
  grep -v '^\./usr/' <<<"$files" >&2
  exit 1
fi
echo "package ${deb##*/}: $(wc -l <<<"$files") entries, Depends: $depends"
