#!/usr/bin/env bash
# Starts the game, or says plainly why it cannot start here.
set -euo pipefail
game=build/bin/sprout
if [ ! -x "$game" ]; then
    echo "play: the desktop game is not built yet (no $game); run 'make test' to exercise what exists."
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play: no display found (DISPLAY and WAYLAND_DISPLAY are unset)."
    echo "play: try headless instead: $game --headless --quick-play \"Sunny Sprout\" --screenshot shot.png --at 5"
    exit 0
fi
exec "$game" "$@"
