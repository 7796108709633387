#!/usr/bin/env bash
# Starts the game, or says plainly why it cannot start here and what to run instead.
set -euo pipefail
game=build/bin/sprout
if [ ! -x "$game" ]; then
    echo "play: the game is not built (no $game); run 'make play' from the repository root."
    exit 1
fi
# The picture goes to /tmp, not into the checkout, where git would list it.
headless="$game --headless --autoplay --screenshot /tmp/sprout-shot.png --at 20"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play: no display found (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open."
    echo "play: try the headless game instead, which plays 20 s and saves the last frame:"
    echo "    $headless"
    exit 0
fi
exec "$game" "$@"
