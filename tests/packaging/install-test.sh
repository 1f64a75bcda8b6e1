#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed game from another folder, as a player
# would after `cmake --install`: it must find its own assets (not the checkout's), print its version and
# win level 0 with the automatic driver; the menu entry and the software-centre file must validate.
#   install-test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/pg-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/parking-game
  share/parking-game/config.json
  "share/parking-game/Resources/New Folder/Level_0.json"
  share/parking-game/fonts/DejaVuSans.ttf
  share/applications/$app_id.desktop
  share/metainfo/$app_id.metainfo.xml
  share/icons/hicolor/64x64/apps/$app_id.png
  share/icons/hicolor/128x128/apps/$app_id.png
  share/icons/hicolor/256x256/apps/$app_id.png
  share/doc/parking-game/licenses/dejavu-fonts.txt
  share/doc/parking-game/licenses/imgui.txt
  share/doc/parking-game/licenses/stb.txt
  share/doc/parking-game/licenses/nlohmann-json.txt
)
for f in "${expected[@]}"; do
  [[ -f "$prefix/$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app_id.metainfo.xml"

mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
# No variable may point the game at the checkout.
unset PARKING_ASSETS
out=$("$prefix/bin/parking-game" --version)
[[ "$out" == "Park It Right $version" ]] || { echo "--version printed: $out" >&2; exit 1; }

"$prefix/bin/parking-game" --headless --level 0 --autopilot --data-dir "$work/data"
grep -q "Config: " "$work/data/game.log"
echo "installed game ran from $work/elsewhere"
