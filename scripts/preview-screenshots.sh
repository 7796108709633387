#!/usr/bin/env bash
# Screenshots in docs/screenshots/, at both sizes, each on a fresh record: a song's preview
# playing (its record spinning), the leaderboard screen over the menu (other players' totals in
# the data directory's leaderboard.json, this player's line marked), and a song dropped on the
# window while it is added and once it is listed.
# Usage: scripts/preview-screenshots.sh [build/bin/sprout] [build/release/content]
set -euo pipefail
sprout=${1:-build/bin/sprout}
content=${2:-build/release/content}
out=$(pwd)/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$content/bumblebee_run.ogg" "$work/Meadow Song.ogg"
for size in 1080x1920 540x960; do
    cat >"$work/shots.script" <<SCRIPT
wait-for MainMenuUIController
wait 1
tap "Sunny Rows/PlayPreview"
wait 0.45
screenshot $out/preview-playing-$size.png
tap _leaderboardButton
wait 0.4
screenshot $out/leaderboard-$size.png
tap "Leaderboard/Close"
wait 0.2
expect-hidden Leaderboard
drop "$work/Meadow Song.ogg"
wait 0.2
screenshot $out/import-adding-$size.png
wait-for "Added Meadow Song" 60
key Down
key Down
key Down
key Down
key Down
key Down
key Down
key Down
wait 0.6
screenshot $out/import-added-$size.png
quit
SCRIPT
    rm -rf "$work/data"
    mkdir -p "$work/data"
    echo '{"TotalLeaderboard": {"Ana": 18450, "Bo": 9120, "player": 7340, "Cy": 2600}}' \
        >"$work/data/leaderboard.json"
    USER=player "$sprout" --headless --menu --data-dir "$work/data" --window-size "$size" \
        --content-dir "$content" --script "$work/shots.script"
done
