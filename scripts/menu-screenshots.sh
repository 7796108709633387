#!/usr/bin/env bash
# The main menu's screenshots in docs/screenshots/, at both sizes, each on a fresh record: the
# list at the top (songs to play, to buy with gems, to unlock by an ad), haptics off, and the list
# scrolled to its end by the keys.
# Usage: scripts/menu-screenshots.sh [build/bin/sprout]
set -euo pipefail
sprout=${1:-build/bin/sprout}
out=$(pwd)/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 1080x1920 540x960; do
    cat >"$work/menu.script" <<SCRIPT
wait-for MainMenuUIController
wait 1
screenshot $out/menu-top-$size.png
tap ActiveDeactiveHaptics
wait 1.2
screenshot $out/menu-haptics-off-$size.png
key Down
key Down
key Down
key Down
key Down
key Down
key Down
wait 0.5
screenshot $out/menu-scrolled-$size.png
quit
SCRIPT
    rm -rf "$work/data"
    "$sprout" --headless --menu --data-dir "$work/data" --window-size "$size" \
        --script "$work/menu.script"
done
