#!/usr/bin/env bash
# The plant's screenshots in docs/screenshots/: quick play with the bot and the HUD, the plant
# growing from its seedling, then held in each dance, crying and in the shower, at both sizes.
# Usage: scripts/plant-screenshots.sh [build/bin/sprout]
set -euo pipefail
sprout=${1:-build/bin/sprout}
out=docs/screenshots
script=$(mktemp)
trap 'rm -f "$script"' EXIT
for size in 1080x1920 540x960; do
    cat >"$script" <<SCRIPT
autoplay on
wait-for GameplayUIController
wait 3.6
screenshot $out/plant-seedling-$size.png
wait 6.5
screenshot $out/plant-half-$size.png
wait 9
plant-pose dance0
wait 1.2
screenshot $out/plant-dance0-$size.png
plant-pose dance1
wait 1.1
screenshot $out/plant-dance1-$size.png
plant-pose dance2
wait 0.5
screenshot $out/plant-dance2-$size.png
plant-pose dance3
wait 0.5
screenshot $out/plant-dance3-$size.png
plant-pose dance4
wait 1.0
screenshot $out/plant-dance4-$size.png
plant-pose crying
wait 0.6
screenshot $out/plant-crying-$size.png
plant-pose shower
wait 1.0
screenshot $out/plant-shower-$size.png
plant-pose dance5
wait 0.6
screenshot $out/plant-dance5-$size.png
quit
SCRIPT
    "$sprout" --headless --window-size "$size" --quick-play "First Sprout" --script "$script"
done
